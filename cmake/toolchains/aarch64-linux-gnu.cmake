# 64-bit ARM (the phones' arm64-v8a), run here through qemu-aarch64.
set(TIDELARK_TRIPLE aarch64-linux-gnu)
set(TIDELARK_PROCESSOR aarch64)
set(TIDELARK_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
