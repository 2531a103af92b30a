#pragma once
// A result dataset of the data module: a statement with its bound values
// and, while it is open, every row it gave. Closing it drops the rows and
// keeps the statement, so it can be opened again as it was.

#include "search/resultmodel.h"
#include "search/searchsql.h"

class ResultQuery
{
public:
    void setStatement(const search::Statement &statement);
    const search::Statement &statement() const { return m_statement; }
    // Forgets the statement: opening again gives nothing.
    void clearStatement();

    // Runs the statement on the open base; throws DatabaseError with the
    // engine's message (the dataset then stays closed).
    void open();
    void close();
    bool isActive() const { return m_active; }

    int recordCount() const { return int(m_rows.size()); }
    const ResultRows &rows() const { return m_rows; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

private:
    search::Statement m_statement;
    ResultRows m_rows;
    bool m_active = false;
    int m_current = -1;
};
