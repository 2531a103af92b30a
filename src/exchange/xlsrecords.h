#pragma once
// The first sheet of an .xls read from the workbook's own records (BIFF8,
// Excel 97 and later), beside the library that reads it in the helper
// process (xlsreader.cpp). Only the files of the .xls reader include this
// header.
//
// What FreeXL leaves out of an .xls. FreeXL 1.0 reads no formula (the cell
// stays empty), gives a boolean as the number 1 or 0 and an error value as
// 1, and keeps of a number's format only whether it shows a date, a date
// and time or a time: a time shown "hh:mm", a duration "[h]:mm" or a
// percentage cannot be shown from what it gives. These cells, every cell
// that holds no text, are read here from the workbook's records. FreeXL
// also refuses whole workbooks that other programs read: one whose shared
// texts hold an empty one (it takes it for a crafted file), one whose
// shared texts run on over more than one CONTINUE record. Such a workbook
// has its texts read here too, and is called damaged only when its records
// do not hold together.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace workbook {

// The names of the workbook's stream in the compound file: "Workbook" from
// Excel 97 on, "Book" before.
QStringList workbookStreamNames();

class XlsCellValues
{
public:
    // Reads the first sheet's values of the columns before keepColumns,
    // its texts too when withTexts. False, with nothing kept, when the file
    // is not read so: no compound file holding a workbook stream of Excel
    // 97 or later, an encrypted one, or records that do not hold together.
    bool read(const QByteArray &file, int keepColumns, bool withTexts = false);
    QString sheetName() const { return m_sheetName; }
    // One past the last row and column that hold a cell.
    unsigned int rows() const { return m_rows; }
    unsigned short columns() const { return m_columns; }
    // The text of a cell that holds no text (of any cell when the texts are
    // read); false when the records hold none for it.
    bool text(unsigned int row, unsigned int column, QString &out) const
    {
        const auto it = m_cells.constFind(key(row, column));
        if (it == m_cells.constEnd())
            return false;
        out = it.value();
        return true;
    }

private:
    struct Record {
        quint16 type = 0;
        QByteArrayView data;
    };

    static QList<Record> recordsFrom(const QByteArray &stream, qsizetype at);
    static quint64 key(unsigned int row, unsigned int column) { return quint64(row) << 16 | column; }
    bool readSharedTexts(const QList<QByteArrayView> &pieces);
    bool readGlobals(const QList<Record> &globals, qsizetype &sheetAt);
    bool readRecords(const QByteArray &stream);

    int m_keep = 0;
    bool m_withTexts = false;
    QStringList m_shared;
    QHash<int, QString> m_formatCodes;
    std::vector<QString> m_xfFormats;
    bool m_from1904 = false;
    QString m_sheetName;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    QHash<quint64, QString> m_cells;
};

} // namespace workbook
