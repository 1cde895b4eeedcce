// The widget event record.
#include "wulx3/event.h"

WULX_Event::WULX_Event() : type(WULX_UNKNOWN), keyboard{}, mouse{}, joystick{}, focus{} {}

WULX_Event::~WULX_Event() = default;
