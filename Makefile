# Quick start: `make run` plays the defaults, `make test` runs every suite.
# Both install what is missing first (scripts/install-deps).

.PHONY: all deps build run test fuzz bench clean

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

# Each fuzz target for FUZZ_SECONDS seconds (default 60).
fuzz: deps
	scripts/run-fuzz

bench: build
	build/default/bench/pachisim_bench

clean:
	rm -rf build
