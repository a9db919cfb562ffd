#pragma once

#include "data/models/item.h"

#include <QByteArrayView>
#include <QList>

#include <memory>
#include <optional>

namespace simdjson::dom {
class parser;
}

namespace orvane {

// The records of a JSON list of items read straight from its text, with no JSON document made first: for a
// long list that must be ready at once. It reads what Item::fromJson reads and in the same way; for any text
// it would not read exactly as that does (a value of another type, a required key missing, a key given
// twice, bytes that are not JSON or not a list of objects) it gives nothing, and the caller reads the text
// the usual way, which tells the fault. One reader keeps its working memory between lists; a thread of its
// own for each reader.
class DirectItemReader
{
public:
    DirectItemReader();
    ~DirectItemReader();
    DirectItemReader(const DirectItemReader &) = delete;
    DirectItemReader &operator=(const DirectItemReader &) = delete;

    std::optional<QList<Item>> read(QByteArrayView listText);

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
};

} // namespace orvane
