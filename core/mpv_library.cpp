/*
 * Loads libmpv at run time and fills a table of its functions, all or nothing. The first get()
 * runs load() and keeps the outcome, so a failed load is not retried and callers must check for
 * null.
 */
#include "mpv_library.h"

#include <QDebug>
#include <QLibrary>
#include <optional>
#include <type_traits>

namespace {

std::optional<MpvLibrary> load()
{
    QLibrary library(QStringLiteral(NORVI_MPV_LIBRARY));
    if (!library.load()) {
        qWarning("libmpv unavailable: %s", qPrintable(library.errorString()));
        return std::nullopt;
    }
    MpvLibrary functions{};
    bool complete = true;
    const auto resolve = [&](auto &slot, const char *name) {
        // The slot's type comes from libmpv's own declaration; decltype gives a reference, which
        // must be stripped before the cast.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
        // One miss keeps this false whatever resolves later.
        complete = complete && slot;
    };
    resolve(functions.create, "mpv_create");
    resolve(functions.initialize, "mpv_initialize");
    resolve(functions.terminateDestroy, "mpv_terminate_destroy");
    resolve(functions.setOptionString, "mpv_set_option_string");
    resolve(functions.setPropertyString, "mpv_set_property_string");
    resolve(functions.observeProperty, "mpv_observe_property");
    resolve(functions.setWakeupCallback, "mpv_set_wakeup_callback");
    resolve(functions.commandAsync, "mpv_command_async");
    resolve(functions.waitEvent, "mpv_wait_event");
    resolve(functions.streamCbAddRo, "mpv_stream_cb_add_ro");
    if (!complete) {
        qWarning("libmpv unavailable: a function is missing");
        return std::nullopt;
    }
    // The library stays loaded for the life of the process (QLibrary does not unload on destruction).
    return functions;
}

} // namespace

const MpvLibrary *MpvLibrary::get()
{
    // Initialised once even with several threads calling; the pointer stays valid until static
    // destruction.
    static const std::optional<MpvLibrary> library = load();
    return library ? &*library : nullptr;
}
