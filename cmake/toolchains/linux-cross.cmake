# Cross-compiles for a Debian ARM target against a sysroot holding that architecture's packages
# (scripts/cross-sysroot.sh makes one). Included by the per-architecture toolchain files, which set
# TIDELARK_TRIPLE, TIDELARK_PROCESSOR and TIDELARK_QEMU first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TIDELARK_PROCESSOR})

# The sysroot: -DTIDELARK_SYSROOT=..., else $TIDELARK_SYSROOT, else where the script puts it.
if(NOT TIDELARK_SYSROOT)
  if(DEFINED ENV{TIDELARK_SYSROOT})
    set(TIDELARK_SYSROOT "$ENV{TIDELARK_SYSROOT}")
  else()
    set(TIDELARK_SYSROOT "/opt/tidelark/sysroot-${TIDELARK_PROCESSOR}")
  endif()
endif()
set(TIDELARK_SYSROOT "${TIDELARK_SYSROOT}" CACHE PATH "Root of the target's Debian packages")
if(NOT IS_DIRECTORY "${TIDELARK_SYSROOT}/usr/lib/${TIDELARK_TRIPLE}")
  message(FATAL_ERROR "No ${TIDELARK_TRIPLE} sysroot at ${TIDELARK_SYSROOT}: "
                      "run scripts/cross-sysroot.sh or set TIDELARK_SYSROOT")
endif()
# try_compile projects see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TIDELARK_SYSROOT)

set(CMAKE_C_COMPILER ${TIDELARK_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TIDELARK_TRIPLE}-g++)
set(CMAKE_SYSROOT "${TIDELARK_SYSROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE ${TIDELARK_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's ARM libbox2d is built with fused multiply-adds, so its physics rounds differently from
# the x86-64 build; the sysroot script builds Box2D from the same source without them into /opt/box2d.
if(EXISTS "${TIDELARK_SYSROOT}/opt/box2d/lib/cmake/box2d/box2dConfig.cmake")
  set(box2d_DIR "${TIDELARK_SYSROOT}/opt/box2d/lib/cmake/box2d" CACHE PATH "")
else()
  message(WARNING "No ${TIDELARK_SYSROOT}/opt/box2d: using Debian's Box2D, whose physics will not "
                  "replay bit for bit as on x86-64 (run scripts/cross-sysroot.sh)")
endif()

# pkg-config reads the target's .pc files and prefixes their paths with the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TIDELARK_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${TIDELARK_SYSROOT}/usr/lib/${TIDELARK_TRIPLE}/pkgconfig:${TIDELARK_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# The target's own system folders, which pkg-config would otherwise hand out as -I and -L flags
# once prefixed with the sysroot: a -isystem for SYSROOT/usr/include ahead of the C++ headers
# breaks their #include_next of the C headers.
set(ENV{PKG_CONFIG_SYSTEM_INCLUDE_PATH} "${TIDELARK_SYSROOT}/usr/include")
set(ENV{PKG_CONFIG_SYSTEM_LIBRARY_PATH}
    "${TIDELARK_SYSROOT}/usr/lib/${TIDELARK_TRIPLE}:${TIDELARK_SYSROOT}/lib/${TIDELARK_TRIPLE}")

# The asset tools, test discovery and the tests run through qemu-user with the target's loader
# and libraries taken from the sysroot.
find_program(TIDELARK_QEMU_PROGRAM ${TIDELARK_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${TIDELARK_QEMU_PROGRAM};-L;${TIDELARK_SYSROOT}")
