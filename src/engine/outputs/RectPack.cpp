// The rectangle packer's code, for builds whose system has no stb library to link.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
