# Quick start: `make run` plays the defaults, `make test` runs every suite.
# Both install what is missing first (scripts/install-deps).

.PHONY: all deps build run test bench clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default

run: build
	build/default/cli/pachisim run

test: deps
	scripts/run-tests

bench: build
	build/default/bench/pachisim_bench

clean:
	rm -rf build
