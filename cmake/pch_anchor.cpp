// The one source of the programs that build the tests' precompiled headers:
// CMake compiles the headers as part of a target, and a target needs a source.
int main() { return 0; }
