// A value read back from the protected store, which another version of the program may have
// written, through every reader of a stored setting. Each reads or gives nothing (never throws),
// reads the same text the same way, and what this version would store for it reads back the same.
// The header of a value split into chunks is read back from the same store.
#include "chunk_header.h"
#include "stored_settings.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto scale = StoredSettings::dashScale(text, 0.8, 2.5);
    require(!scale || (*scale >= 0.8 && *scale <= 2.5));
    require(StoredSettings::dashScale(text, 0.8, 2.5) == scale);

    const auto session = StoredSettings::session(text);
    require(StoredSettings::session(text) == session);
    if (session) require(StoredSettings::session(StoredSettings::sessionText(*session)) == session);

    const auto defaults = StoredSettings::formDefaults(text);
    require(StoredSettings::formDefaults(text) == defaults);
    require(StoredSettings::formDefaults(StoredSettings::formDefaultsText(defaults)) == defaults);

    const auto trusted = StoredSettings::trustedCertificates(text);
    require(StoredSettings::trustedCertificates(text) == trusted);
    require(StoredSettings::trustedCertificates(StoredSettings::trustedCertificatesText(trusted)) == trusted);

    const auto cache = StoredSettings::waCache(text);
    require(StoredSettings::waCache(text) == cache);
    require(!cache || cache->is_object());

    // What a long value leaves under its key: a header reads as one, whole or damaged, and a whole
    // one names a bounded number of chunks and reads back as written.
    const auto header = ChunkHeader::parse(text);
    require(header.has_value() == ChunkHeader::looksLikeHeader(text));
    if (header && header->count > 0) {
        require(header->count <= ChunkHeader::kMaxCount);
        const auto again = ChunkHeader::parse(header->text());
        require(again && again->count == header->count && again->digest == header->digest);
    }
    return 0;
}
