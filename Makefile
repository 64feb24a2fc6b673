# The two commands of the README: `make run` and `make test`.
# `make test` runs the suite three times: plain (with the layout check of
# the sources), under AddressSanitizer and UBSan, and under ThreadSanitizer;
# then the fuzz target runs its corpus once. `make format` lays the sources out.
# `make differential` compares N random programs serially and with coprocessors.
# `make faults` fails one allocation at a time in many of the cases' inputs,
# then each read in turn in the same inputs, each coprocessor thread in turn
# at the start of the cases with coprocessors, every allocation from one on,
# and every byte of a saved state changed three ways and every read of a
# LOAD, READ and TEXTREAD.
# `make roundtrip` saves and loads random states at large sizes, and sends
# thousands of values of every type, form and tag through each writer and
# back (`make test` runs a fixed set of each).
# `make fuzz` fuzzes for FUZZ_SECONDS; crashing inputs are kept in
# tests/fuzz/crashes, inputs that ran out of time or memory in
# $(FUZZBUILD)/fuzz/slow (an endless LOOP is the program's own doing).
BUILD ?= build
SANBUILD ?= build-asan
TSANBUILD ?= build-tsan
FUZZBUILD ?= build-fuzz
JOBS ?= $(shell nproc)
# ThreadSanitizer's shadow memory makes a case of the suite hold up to 512 MB:
# at most eight of its tests run at once, so that each has a share of 1 GB.
TSANJOBS = $(shell echo $$(( $(JOBS) < 8 ? $(JOBS) : 8 )))
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= $(JOBS)
CRASHES = $(CURDIR)/tests/fuzz/crashes

.PHONY: run test build configure deps bench clean fuzz fuzzbuild roundtrip differential faults format

deps:
	@scripts/deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DOSTREL_TEST_JOBS=$(JOBS) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The sources laid out as .clang-format says; `make test` checks it (the test `format`).
format: deps
	scripts/format

# The interpreter alone: the unit tests are built by `make build` and `make test`.
run: configure
	cmake --build $(BUILD) --target ostrel -j $(JOBS)
	./$(BUILD)/ostrel

# One phase of the suite in build folder $(1), ctest's options $(2), $(3)
# tests at once (JOBS unless given); then the largest peaks of memory its
# tests had (tests/bounded.py writes memory.log).
define phase
	rm -f $(1)/memory.log
	cd $(1) && ctest --output-on-failure -j $(or $(3),$(JOBS)) $(2)
	@echo "The largest peaks of memory in $(1) (MB, the bound, the test):"; sort -rn $(1)/memory.log | head -n 3
endef

test: build
	$(call phase,$(BUILD))
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON -DOSTREL_TEST_JOBS=$(JOBS) >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)
	$(call phase,$(SANBUILD))
	cmake -S . -B $(TSANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TSAN=ON -DOSTREL_TEST_JOBS=$(TSANJOBS) >/dev/null
	cmake --build $(TSANBUILD) -j $(JOBS)
	$(call phase,$(TSANBUILD),,$(TSANJOBS))
	$(MAKE) --no-print-directory fuzzbuild
	$(call phase,$(FUZZBUILD),-R '^fuzz\.')

fuzzbuild: deps
	cmake -S . -B $(FUZZBUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON >/dev/null
	cmake --build $(FUZZBUILD) --target fuzz_ostrel -j $(JOBS)

fuzz: fuzzbuild
	mkdir -p $(FUZZBUILD)/fuzz/corpus $(FUZZBUILD)/fuzz/slow $(CRASHES)
	-cd $(FUZZBUILD)/fuzz && ../fuzz_ostrel -fork=$(FUZZ_JOBS) -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
		-timeout=5 -max_total_time=$(FUZZ_SECONDS) -dict=ostrel.dict -artifact_prefix=$(CRASHES)/ \
		corpus seeds $(CRASHES)
	find $(CRASHES) \( -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) -exec mv {} $(FUZZBUILD)/fuzz/slow/ \;
	@echo "crashing inputs kept in $(CRASHES) (git status shows the new ones):"; ls $(CRASHES)

# A longer differential run: `make differential N=20000 SEED=5`.
N ?= 20000
SEED ?= 2
differential: build
	python3 tests/differential/run.py $(BUILD)/ostrel --seed $(SEED) --count $(N) --jobs $(JOBS) --report $(BUILD)/differential

bench: build
	cmake --build $(BUILD) --target plainloop -j $(JOBS)
	bench/run $(BUILD) 5
	bench/medians $(BUILD) 7
	bench/loops $(BUILD)
	bench/load $(BUILD)

# Allocations failed one at a time in the inputs of tests/faults/cases.txt,
# under AddressSanitizer and UBSan: every N for a case of at most FAULTS_ALL
# allocations, FAULTS_SAMPLE of them spread over the others. Then every read
# in turn in the same inputs, every coprocessor thread in turn in those of
# tests/faults/parallel.txt, the same allocations with every allocation
# failing from the Nth on, and the saved-state sweeps of tests/savedfiles.py
# (every byte changed, every read failed, 200 signal storms).
FAULTS_ALL ?= 300
FAULTS_SAMPLE ?= 150
faults: deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON -DOSTREL_TEST_JOBS=$(JOBS) >/dev/null
	cmake --build $(SANBUILD) --target ostrel failalloc -j $(JOBS)
	python3 tests/faults/run.py $(SANBUILD)/ostrel $(SANBUILD)/libfailalloc.so --cases tests/faults/cases.txt \
		--all-up-to $(FAULTS_ALL) --sample $(FAULTS_SAMPLE) --jobs $(JOBS) --report $(SANBUILD)/faults
	python3 tests/faults/run.py $(SANBUILD)/ostrel $(SANBUILD)/libfailalloc.so --cases tests/faults/cases.txt \
		--fail read --jobs $(JOBS) --report $(SANBUILD)/faults-reads
	python3 tests/faults/run.py $(SANBUILD)/ostrel $(SANBUILD)/libfailalloc.so --cases tests/faults/parallel.txt \
		--fail thread --jobs $(JOBS) --report $(SANBUILD)/faults-threads
	python3 tests/faults/run.py $(SANBUILD)/ostrel $(SANBUILD)/libfailalloc.so --cases tests/faults/cases.txt \
		--persistent --all-up-to $(FAULTS_ALL) --sample $(FAULTS_SAMPLE) --jobs $(JOBS) --report $(SANBUILD)/faults-persistent
	python3 tests/savedfiles.py $(SANBUILD)/ostrel $(SANBUILD)/libfailalloc.so changes reads signals full

# The saved-state round trip at its large sizes (a 1,000,000-element array,
# full stacks), and the writers' round trip over thousands of random values
# more: too slow for the sanitizer builds of `make test`.
roundtrip: build
	tests/roundtrip.py $(BUILD)/ostrel big

clean:
	rm -rf $(BUILD) $(SANBUILD) $(TSANBUILD) $(FUZZBUILD)
