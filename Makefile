# Quick start: `make run` plays the defaults, `make test` runs every suite.
# Both install what is missing first (scripts/install-deps).

.PHONY: all deps deps-web build run test fuzz bench bench-web clean windows gui web serve

all: build

deps:
	scripts/install-deps

deps-web:
	scripts/install-deps --web

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default

run: build
	build/default/cli/pachisim run

test: deps-web
	scripts/run-tests

# Each fuzz target for FUZZ_SECONDS seconds (default 60).
fuzz: deps
	scripts/run-fuzz

bench: build
	build/default/bench/pachisim_bench

# The largest run in WebAssembly under node beside the native fast path.
bench-web: build web
	scripts/bench-web

# The web page in build/web: a folder that any static web server serves.
web: deps-web
	cmake --preset web >/dev/null
	cmake --build --preset web

# Serves build/web on http://127.0.0.1:$(PORT)/, loopback only.
PORT ?= 8000
serve: web
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build/web

# The Windows program build/windows/app/pachisim.exe and the Windows builds
# of the tests, cross-built with mingw-w64.
windows: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows

# Opens pachisim.exe under Wine on the current display, in a Wine prefix of
# the build tree (prepared on first use).
gui: windows
	@test -n "$$DISPLAY" || { echo "make gui: no display (DISPLAY is not set)" >&2; exit 1; }
	scripts/wine-run build/windows/wineprefix-desktop build/windows/app/pachisim.exe

clean:
	rm -rf build
