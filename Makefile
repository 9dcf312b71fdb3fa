# Quick start: `make run` plays the defaults, `make test` runs every suite.
# Each target first installs the Debian packages of the groups it needs
# (scripts/install-deps GROUP...), nothing more.

# Where `make install` puts the program (PREFIX/bin), its man pages
# (PREFIX/share/man/man1, and ja/man1 in Japanese) and the READMEs
# (PREFIX/share/doc/pachisim): /usr/local as root, ~/.local otherwise.
PREFIX ?= $(if $(filter 0,$(shell id -u)),/usr/local,$(HOME)/.local)
RUN_LOG := build/make-run.log

.PHONY: all build run install uninstall check test fuzz bench bench-web windows gui web serve screenshots clean

all: build

build:
	scripts/install-deps --quiet native
	cmake --preset default >/dev/null
	cmake --build --preset default

# Builds the program alone, quietly with a line of progress (the log is
# shown if the build fails), and plays the default conditions.
run:
	@scripts/install-deps --quiet native
	@scripts/quiet-build $(RUN_LOG) pachisim
	@build/default/cli/pachisim run

# Without help2man (and no way to install it) the program is installed
# without its man pages, with a note.
install:
	scripts/install-deps --quiet native
	@scripts/install-deps --quiet man || echo "make install: help2man is missing, so the man pages are left out"
	cmake --preset default >/dev/null
	cmake --build --preset default --target pachisim
	@if command -v help2man >/dev/null; then cmake --build --preset default --target pachisim_man; fi
	cmake --install build/default --prefix "$(PREFIX)"
	@case ":$$PATH:" in *":$(PREFIX)/bin:"*) ;; \
	  *) echo "make install: $(PREFIX)/bin is not on your PATH; add it there (for example in ~/.profile)" ;; esac

# Removes what `make install` put in PREFIX (give the same PREFIX).
uninstall:
	@cmake -DPREFIX="$(PREFIX)" -P cli/uninstall.cmake

# The quick loop while working: the default build and its suites (about a
# minute from scratch, seconds after a small change). `make test` is the
# whole run.
check:
	scripts/install-deps --quiet native test
	cmake --preset default >/dev/null
	cmake --build --preset default
	ctest --preset default

test:
	scripts/install-deps --quiet native test bench windows fuzz web
	scripts/run-tests

# The web page in build/web: a folder that any static web server serves.
web:
	scripts/install-deps --quiet native web
	cmake --preset web >/dev/null
	cmake --build --preset web

# Serves build/web on http://127.0.0.1:$(PORT)/, loopback only, as a careful
# static host would: the precompressed copies, long caching for the files
# with a digest in their name, none for index.html and sw.js.
PORT ?= 8000
serve: web
	node scripts/serve-web.mjs --dir build/web --port $(PORT)

# Takes the page's screenshots in docs/ (docs/web-*.png) anew from build/web,
# each with the conditions and seed its caption in README.md names
# (ONLY=web-phone,web-table for some of them).
screenshots: web
	scripts/npm-deps
	node scripts/docs-screenshots.mjs

# The largest run in WebAssembly under node beside the native fast path.
bench-web: web
	scripts/install-deps --quiet native bench
	cmake --preset default >/dev/null
	cmake --build --preset default --target pachisim_bench
	scripts/bench-web

# Each fuzz target for FUZZ_SECONDS seconds (default 60).
fuzz:
	scripts/install-deps --quiet native fuzz
	scripts/run-fuzz

# The engine's benchmarks on one core (BENCH_CORE, default the last one),
# five repetitions interleaved at random, medians, and each goal's ratio
# beside the goal at the end.
bench:
	scripts/install-deps --quiet native bench
	cmake --preset default >/dev/null
	cmake --build --preset default --target pachisim_bench
	taskset -c $${BENCH_CORE:-$$(($$(nproc) - 1))} build/default/bench/pachisim_bench --benchmark_repetitions=5 \
	    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

# The Windows program build/windows/app/pachisim.exe and the Windows builds
# of the tests, cross-built with mingw-w64.
windows:
	scripts/install-deps --quiet native windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows

# Opens pachisim.exe under Wine on the current display, in a Wine prefix of
# the build tree (prepared on first use).
gui: windows
	@test -n "$$DISPLAY" || { echo "make gui: no display (DISPLAY is not set)" >&2; exit 1; }
	scripts/wine-run build/windows/wineprefix-desktop build/windows/app/pachisim.exe

clean:
	rm -rf build
