#include "PropertyList.h"

#include <QXmlStreamReader>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace lumen::PropertyList {

namespace {

using Dictionary = QHash<QString, QString>;

std::optional<Dictionary> readXml(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    Dictionary result;
    enum class State { start, inPlist, inDict, afterDict } state = State::start;
    std::optional<QString> pendingKey;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EntityReference)
            return std::nullopt; // undeclared entities are not part of a property list
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == "dict"_L1 && state == State::inDict) {
                if (pendingKey)
                    return std::nullopt;
                state = State::afterDict;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;

        const auto name = xml.name();
        switch (state) {
        case State::start:
            if (name == "plist"_L1) {
                state = State::inPlist;
            } else if (name == "dict"_L1) {
                state = State::inDict;
            } else {
                return std::nullopt;
            }
            break;
        case State::inPlist:
            if (name != "dict"_L1)
                return std::nullopt;
            state = State::inDict;
            break;
        case State::inDict:
            if (name == "key"_L1 && !pendingKey) {
                pendingKey = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            } else if (name == "string"_L1 && pendingKey) {
                result.insert(*pendingKey, xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
                pendingKey.reset();
            } else {
                return std::nullopt;
            }
            break;
        case State::afterDict:
            return std::nullopt; // a second root object
        }
    }
    if (xml.hasError() || state != State::afterDict)
        return std::nullopt;
    return result;
}

// The binary form: objects addressed through an offset table described by a 32-byte trailer.
class BinaryReader
{
public:
    explicit BinaryReader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uint8_t *>(bytes.constData()))
        , m_size(size_t(bytes.size()))
    {}

    std::optional<Dictionary> read()
    {
        if (m_size < 8 + 32)
            return std::nullopt;
        const uint8_t *trailer = m_data + m_size - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const auto objectCount = bigEndian(trailer + 8, 8);
        const auto topObject = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        if (!objectCount || !topObject || !m_tableOffset)
            return std::nullopt;
        m_objectCount = *objectCount;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return std::nullopt;
        if (*m_tableOffset > m_size - 32 || m_objectCount > (m_size - 32 - *m_tableOffset) / m_offsetSize)
            return std::nullopt;

        const auto top = objectOffset(*topObject);
        if (!top)
            return std::nullopt;
        const uint8_t marker = m_data[*top];
        if ((marker >> 4) != 0xD)
            return std::nullopt;
        size_t position = *top + 1;
        const auto count = length(marker, position);
        if (!count || *count > m_objectCount)
            return std::nullopt;

        Dictionary result;
        for (uint64_t i = 0; i < *count; ++i) {
            const auto keyRef = reference(position + i * m_refSize);
            const auto valueRef = reference(position + (*count + i) * m_refSize);
            if (!keyRef || !valueRef)
                return std::nullopt;
            const auto key = string(*keyRef);
            const auto value = string(*valueRef);
            if (!key || !value)
                return std::nullopt;
            result.insert(*key, *value);
        }
        return result;
    }

private:
    std::optional<uint64_t> bigEndian(const uint8_t *p, size_t width) const
    {
        if (p < m_data || p + width > m_data + m_size)
            return std::nullopt;
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    std::optional<size_t> objectOffset(uint64_t index) const
    {
        if (index >= m_objectCount)
            return std::nullopt;
        const auto offset = bigEndian(m_data + *m_tableOffset + index * m_offsetSize, m_offsetSize);
        if (!offset || *offset >= *m_tableOffset)
            return std::nullopt;
        return size_t(*offset);
    }

    std::optional<uint64_t> reference(size_t position) const
    {
        if (position > m_size || m_refSize > m_size - position)
            return std::nullopt;
        return bigEndian(m_data + position, m_refSize);
    }

    // The low nibble of a marker is the length, or 0xF when an integer object follows with it.
    std::optional<uint64_t> length(uint8_t marker, size_t &position) const
    {
        const uint8_t low = marker & 0x0F;
        if (low != 0x0F)
            return low;
        if (position >= m_size || (m_data[position] >> 4) != 0x1)
            return std::nullopt;
        const size_t width = size_t(1) << (m_data[position] & 0x0F);
        if (width > 8)
            return std::nullopt;
        const auto value = bigEndian(m_data + position + 1, width);
        position += 1 + width;
        return value;
    }

    std::optional<QString> string(uint64_t index) const
    {
        const auto offset = objectOffset(index);
        if (!offset)
            return std::nullopt;
        const uint8_t marker = m_data[*offset];
        size_t position = *offset + 1;
        const auto count = length(marker, position);
        if (!count)
            return std::nullopt;
        const size_t available = *m_tableOffset > position ? *m_tableOffset - position : 0;
        switch (marker >> 4) {
        case 0x5: // ASCII
            if (*count > available)
                return std::nullopt;
            return QString::fromLatin1(reinterpret_cast<const char *>(m_data + position), qsizetype(*count));
        case 0x6: { // UTF-16 big-endian
            if (*count > available / 2)
                return std::nullopt;
            QString s(qsizetype(*count), Qt::Uninitialized);
            for (uint64_t i = 0; i < *count; ++i)
                s[qsizetype(i)] =
                    QChar(char16_t((m_data[position + 2 * i] << 8) | m_data[position + 2 * i + 1]));
            return s;
        }
        default:
            return std::nullopt;
        }
    }

    const uint8_t *m_data;
    size_t m_size;
    uint8_t m_offsetSize = 0;
    uint8_t m_refSize = 0;
    uint64_t m_objectCount = 0;
    std::optional<uint64_t> m_tableOffset;
};

} // namespace

std::optional<Dictionary> readStringDictionary(const QByteArray &bytes)
{
    if (bytes.startsWith("bplist00"))
        return BinaryReader(bytes).read();
    return readXml(bytes);
}

} // namespace lumen::PropertyList
