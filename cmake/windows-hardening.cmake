# Windows: the programs are built with the stack protector and fortified string and memory
# functions, as Debian builds its own. MinGW-w64 implements both in GCC's libssp
# (libssp-0.dll, shipped beside the programs by windows-packaging.cmake); GCC links it
# whenever the stack protector is on. Fortify acts only in an optimised build, which every
# Windows build is (scripts/windows-build.sh). ASLR with 64-bit addresses and DEP
# (DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT) are binutils' defaults for a PE executable;
# scripts/windows-test.sh checks them in the built programs.
add_compile_options(-fstack-protector-strong)
add_compile_definitions(_FORTIFY_SOURCE=2)
add_link_options(-fstack-protector-strong)
