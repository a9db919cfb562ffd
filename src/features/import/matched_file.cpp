#include "features/import/matched_file.h"

#include "features/import/row_mapper.h"
#include "features/import/table_reader.h"

#include <optional>

namespace orvane {

MatchedFile readMatched(const QByteArray &bytes, const QString &fileName, const ImportSpec &spec,
                        const std::optional<ColumnMapping> &mapping)
{
    MatchedFile file;
    std::optional<RowMapper> mapper;
    int lines = 0; // the header is line 1
    readTableRows(bytes, fileName, [&](const QStringList &row) {
        const int line = ++lines;
        if (line == 1) {
            file.header = row;
            file.mapping = mapping ? *mapping : autoMap(row, spec);
            file.named = mappedPosition(file.mapping, spec.columns.first()).has_value();
            if (file.named)
                mapper.emplace(spec, file.mapping);
            return;
        }
        if (mapper)
            file.rows.append(spec.checked(line, mapper->map(row)));
    });
    return file;
}

} // namespace orvane
