#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zentu::server
{

// One prepared SQLite statement. Values only ever reach SQL as bound parameters, so text from a request is stored
// as it stands and can never change a statement.
class SqlStatement final
{
public:
    enum class Step
    {
        Row,
        Done,
        Error,
    };

    SqlStatement(sqlite3* database, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Parameters count from 1, as in SQLite.
    SqlStatement& Bind(int index, std::int64_t value);
    SqlStatement& Bind(int index, std::string_view text);
    SqlStatement& BindNull(int index);
    [[nodiscard]] Step Next();

    [[nodiscard]] bool Ok() const { return m_Statement != nullptr && !m_Failed; }
    [[nodiscard]] std::int64_t Int64(int column) const;
    [[nodiscard]] std::string Text(int column) const;
    [[nodiscard]] bool IsNull(int column) const;
    // SQLite's message for the last failure; it names tables and constraints, never bound values.
    [[nodiscard]] std::string Error() const;

private:
    sqlite3* m_Database; // owned by the Database
    sqlite3_stmt* m_Statement = nullptr;
    bool m_Failed = false;
};

} // namespace zentu::server
