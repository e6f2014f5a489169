#include <cstdint>

extern "C" uint32_t VorxGetAPIVersion() { return 9100; }
