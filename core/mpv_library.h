// libmpv, loaded the first time a recording is played rather than when the console starts: the
// library pulls in a few hundred shared objects that a shift without recordings never needs.
#pragma once

#include <mpv/client.h>
#include <mpv/stream_cb.h>

struct MpvLibrary
{
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminateDestroy;
    decltype(&mpv_set_option_string) setOptionString;
    decltype(&mpv_set_property_string) setPropertyString;
    decltype(&mpv_observe_property) observeProperty;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&mpv_command_async) commandAsync;
    decltype(&mpv_wait_event) waitEvent;
    decltype(&mpv_stream_cb_add_ro) streamCbAddRo;

    // The loaded library, or null when it is missing or lacks one of these functions (asked once;
    // the answer is kept).
    static const MpvLibrary *get();
};
