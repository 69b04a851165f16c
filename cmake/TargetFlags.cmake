include_guard(GLOBAL)
# Compile flags that decide what the code means on a given processor, so that a replay plays the
# same, bit for bit, on x86-64 and on the phones' ARM processors. Included by the game's own
# CMakeLists.txt, by android/app/jni/CMakeLists.txt before the libraries built from source, and
# (through CMAKE_PROJECT_INCLUDE) by the cross sysroot's Box2D build, so all of them agree.

# Each float operation must round the same way: GCC fuses a * b + c into one FMA where the target
# has it (ARM, not baseline x86-64), and Clang does within one expression; a fused product rounds
# once instead of twice. Keep every product and sum separate. No -ffast-math or -Ofast anywhere,
# for the same reason.
add_compile_options(-ffp-contract=off)

# Plain char is signed on x86-64 and unsigned on ARM: make it signed everywhere, so that a byte
# held in a char compares and widens the same on every processor.
add_compile_options(-fsigned-char)

# 32-bit glibc targets (armhf): a 64-bit time_t and off_t, so that clock readings and file sizes
# and offsets do not overflow in 2038 or at 2 GiB. glibc (2.34 on) gives both interfaces; none of
# the other libraries the game links has time_t, off_t or struct stat/timeval/timespec in a
# function or structure the game uses (docs/android.md lists what was checked). Bionic has no such
# switch: on 32-bit Android time_t stays 32-bit, and the game's own times never use it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()

# GCC on 32-bit ARM notes every function taking a class by value whose passing changed in GCC 7.1
# (the fix of an ABI fault of GCC 5 and 6). That matters only when code built by GCC 5 or 6 calls
# across such a function; the game, Box2D and the C++ library here are all built by one GCC 12,
# and the C libraries take no classes, so the notes say nothing.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  add_compile_options(-Wno-psabi)
endif()
