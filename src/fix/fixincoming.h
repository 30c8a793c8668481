#pragma once
// The receiving half of the session protocol: one message from the gateway,
// checked, counted and answered, application messages handed to the caller.
#include "fix/fixs.h"

// 0 when the message was handled (or, in the session thread, when no message
// is complete yet); negative when the session must end (-3000: the logout
// exchange is complete).
int incomingRequest(fixs_t *s, int sock);
