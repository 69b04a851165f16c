# 32-bit ARM with hardware floating point (the phones' armeabi-v7a), run here through qemu-arm.
set(TIDELARK_TRIPLE arm-linux-gnueabihf)
set(TIDELARK_PROCESSOR armhf)
set(TIDELARK_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
