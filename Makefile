# The front door. Every target first installs the Debian packages that it needs and lacks.

BUILD_PACKAGES := g++ cmake ninja-build libx86emu-dev libcli11-dev libinih-dev \
                  libgtest-dev libgmock-dev libbenchmark-dev
TEST_PACKAGES  := binutils bcc elks-libc unzip
BENCH_PACKAGES := ncompress time unzip zip
FUZZ_PACKAGES  := clang libclang-rt-14-dev llvm
LINT_PACKAGES  := clang-format clang-tidy

FUZZ_SECONDS ?= 60

CTEST := ctest --output-on-failure --no-tests=error -j $(shell nproc)

.PHONY: all demo test test-asan test-tsan bench fuzz lint format clean

all:
	@tools/install-packages $(BUILD_PACKAGES)
	@test -f build/build.ninja || cmake --preset release
	@cmake --build build

demo: all
	@tools/demo

test: all
	@tools/install-packages $(TEST_PACKAGES)
	cmake --build build --target tests
	$(CTEST) --test-dir build

test-asan:
	@tools/install-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)
	cmake --preset asan
	cmake --build build/asan --target all tests
	$(CTEST) --test-dir build/asan

# Only the shared library is used by several threads of its caller. ThreadSanitizer cannot cope
# with every randomised address space, so it gets a plain one where the system allows that.
test-tsan:
	@tools/install-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)
	cmake --preset tsan
	cmake --build build/tsan --target host_protected_mode_test
	$(shell setarch -R true 2>/dev/null && echo setarch -R) build/tsan/tests/host_protected_mode_test

# The bench builds on the tests' support, and with it the DOS programs of the tests.
bench: all
	@tools/install-packages $(TEST_PACKAGES) $(BENCH_PACKAGES)
	@cmake --build build --target bench
	@build/bench/bench

fuzz:
	@tools/install-packages $(BUILD_PACKAGES) $(FUZZ_PACKAGES)
	cmake --preset fuzz
	cmake --build build/fuzz --target fuzzers
	tools/fuzz $(FUZZ_SECONDS)

lint: all
	@tools/install-packages $(LINT_PACKAGES)
	tools/check-layers
	tools/sources | xargs clang-format --dry-run --Werror
	@echo "clang-tidy is reading every source of src and host, which takes a while"
	run-clang-tidy -quiet -p build '^$(CURDIR)/(src|host)/' > build/tidy.log 2>&1 || \
	  { grep -A3 -E 'error:' build/tidy.log; false; }

format:
	@tools/install-packages $(LINT_PACKAGES)
	tools/sources | xargs clang-format -i

clean:
	rm -rf build
