# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)

.PHONY: all build test sanitize-test demo bench install clean format format-check

all: build

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default

sanitize-test:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

demo: build
	rm -rf demo
	build/default/tools/make_demo demo
	cd demo && ../build/default/src/campofix

bench: build
	bench/run_all.sh

install: build
	cmake --install build/default

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
