// Any bytes as a customer template: the parser must take everything, keep its promises and never
// keep a secret.
#include "import/ProfileImport.h"

#include <QStringDecoder>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return 0; // the import refuses such files before parsing
    const lumen::ProfileImport::Result result = lumen::ProfileImport::parse(text);
    for (const lumen::Profile &p : result.profiles) {
        // Every customer has a name, and story or reel are always 9:16.
        if (p.name.isEmpty())
            std::abort();
        if ((p.postType == lumen::PostType::story || p.postType == lumen::PostType::reel) &&
            p.ratio != lumen::Ratio::portrait)
            std::abort();
        // What the parser produced is always storable and reads back the same.
        const auto back = lumen::decodeProfiles(lumen::encodeProfiles({p}));
        if (!back || back->size() != 1 || back->first() != p)
            std::abort();
    }
    return 0;
}
