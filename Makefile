# The two commands of the README: `make run` and `make test`.
# `make test` runs the suite three times: plain, under AddressSanitizer and
# UBSan, and under ThreadSanitizer.
BUILD ?= build
SANBUILD ?= build-asan
TSANBUILD ?= build-tsan
JOBS ?= $(shell nproc)

.PHONY: run test build deps bench clean

deps:
	@scripts/deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/ostrel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TSAN=ON >/dev/null
	cmake --build $(TSANBUILD) -j $(JOBS)
	cd $(TSANBUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target plainloop -j $(JOBS)
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(SANBUILD) $(TSANBUILD)
