/* A library that answers version 2 but hands out no effect: without WITH_GET_EFFECT it has
 * no GetEffect at all, with it GetEffect returns null. */

#include <stddef.h>
#include <stdint.h>

int32_t GetKfxVer(void) {
    return 2;
}

#ifdef WITH_GET_EFFECT
void* GetEffect(void) {
    return NULL;
}
#endif
