/*
 * Runs one SQLite statement through its life: prepare, bind, step, read columns, finalize. The
 * first failure to prepare, bind or step sticks, so later binds do nothing and Next reports an
 * error; a caller can chain its binds and check once at the end.
 */
#include "server/SqlStatement.h"

#include <sqlite3.h>

namespace zentu::server
{

SqlStatement::SqlStatement(sqlite3* database, std::string_view sql)
    : m_Database(database)
{
    // The length is passed along, so the view needs no terminating zero.
    if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &m_Statement, nullptr) != SQLITE_OK)
        m_Failed = true;
}

SqlStatement::~SqlStatement()
{
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    sqlite3_finalize(m_Statement);
}

SqlStatement& SqlStatement::Bind(int index, std::int64_t value)
{
    if (Ok() && sqlite3_bind_int64(m_Statement, index, value) != SQLITE_OK)
        m_Failed = true;
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text)
{
    if (Ok() &&
        sqlite3_bind_text64(m_Statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        m_Failed = true;
    return *this;
}

SqlStatement& SqlStatement::BindNull(int index)
{
    if (Ok() && sqlite3_bind_null(m_Statement, index) != SQLITE_OK)
        m_Failed = true;
    return *this;
}

SqlStatement::Step SqlStatement::Next()
{
    if (!Ok())
        return Step::Error;
    const int result = sqlite3_step(m_Statement);
    if (result == SQLITE_ROW)
        return Step::Row;
    if (result == SQLITE_DONE)
        return Step::Done;
    m_Failed = true;
    return Step::Error;
}

std::int64_t SqlStatement::Int64(int column) const
{
    return sqlite3_column_int64(m_Statement, column);
}

std::string SqlStatement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    // Asked for after the text, because fetching the text may convert the value and change its
    // size.
    const int size = sqlite3_column_bytes(m_Statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

bool SqlStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_Statement, column) == SQLITE_NULL;
}

std::string SqlStatement::Error() const
{
    return sqlite3_errmsg(m_Database);
}

} // namespace zentu::server
