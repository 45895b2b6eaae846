# Thin wrapper over the CMake presets. Each target first makes sure the Debian packages it
# needs are there (tools/ensure_packages.sh installs them as root, or names them).
JOBS ?= $(shell nproc)
ENSURE = tools/ensure_packages.sh

.PHONY: all build release test sanitize-test tsan-test windows windows-test demo bench install package clean \
  format format-check

all: build

build:
	$(ENSURE) test
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# The program alone, optimised and without the tests: what demo, install and package use.
release:
	$(ENSURE) build
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

test: build
	ctest --preset default

sanitize-test:
	$(ENSURE) test
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

# The tests that run work on several threads (their names hold Jobs or Threads), built
# with ThreadSanitizer: a data race or a lock taken in two orders fails them.
tsan-test:
	$(ENSURE) test
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

# The Windows program, cross-built with mingw-w64: build/windows/campofix.exe and
# build/windows/campofix-<version>-win64.zip; windows-test runs its tests under wine.
windows:
	$(ENSURE) windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

windows-test: windows
	ctest --preset windows

demo: release
	rm -rf demo
	build/release/tools/make_demo demo
	@if [ -t 0 ] && [ -t 1 ]; then cd demo && ../build/release/src/campofix; else \
	  echo "make demo: no terminal here, so the check of the sample directories stands in for the form:"; \
	  cd demo && ../build/release/src/campofix --check; test $$? -le 1; fi

bench: build
	$(ENSURE) bench
	bench/run_all.sh

# make install [PREFIX=/usr/local] [DESTDIR=/staging]: the stripped program in bin/ and
# its manual page in share/man/man1/.
PREFIX ?= /usr/local
install: release
	cmake --install build/release --prefix "$(PREFIX)"

# A Debian package of the release build: build/release/campofix_<version>_<arch>.deb.
package: release
	cd build/release && cpack

format:
	$(ENSURE) ci
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	$(ENSURE) ci
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
