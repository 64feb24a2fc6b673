"""How long a test waits for one run of the interpreter: a run that has not
ended after HANG seconds hangs. A run takes seconds, under a sanitizer too;
on a machine so loaded that the test gets a twentieth of a core it takes a few
minutes, so only a hang reaches the limit. CMakeLists.txt reads the number:
a long test's own limit (its ctest TIMEOUT) is above it, so that the test
still says which run hung, and the fuzz corpus run gives each input as long."""
HANG = 600
