#include "exchange/workbook.h"
#include "exchange/readerfailure.h"
#include "exchange/workbookinternal.h"
#include "platform/childreader.h"
#include "platform/language.h"

namespace workbook {

namespace {

// An .xls read by the helper process, its frames turned back into rows; a
// helper that gives no whole answer is a WorkbookError.
class ChildXlsReader : public SheetReader
{
public:
    // The helper starts at once; its first answer is awaited with the
    // first row or the sheet's name, so that the opening too can be
    // stopped.
    ChildXlsReader(const QString &path, int columns)
        : m_path(path)
    {
        // The helper writes its messages in the user's language.
        guarded([&] {
            m_answer = std::make_unique<childreader::Answer>(
                QStringList{QStringLiteral("xls"), path, QString(language::code()), QString::number(columns)},
                throwError);
        });
    }

    QString sheetName() const override
    {
        const_cast<ChildXlsReader *>(this)->open();
        return m_name;
    }
    qint64 progressDone() const override { return m_done; }
    qint64 progressTotal() const override { return m_total; }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        return guarded([&] {
            quint8 kind = 0;
            if (!open() || m_ended || !next(kind))
                return false;
            if (kind == childreader::EndFrame) {
                m_answer->read(childreader::EndFrame);
                m_ended = true;
                m_answer.reset();
                return false;
            }
            m_answer->read(RowFrame, rowNumber, cells, m_done);
            return true;
        });
    }

private:
    // Reads the sheet frame once; false when the reading was stopped.
    bool open()
    {
        return guarded([&] {
            quint8 kind = 0;
            if (m_opened)
                return true;
            if (!next(kind))
                return false;
            m_answer->read(SheetFrame, m_name, m_total);
            m_opened = true;
            return true;
        });
    }

    // The next frame's kind; false when the user's idle test stopped the
    // reading.
    bool next(quint8 &kind)
    {
        if (m_stopped)
            return false;
        try {
            kind = m_answer->next(m_idle);
            return true;
        } catch (const childreader::Stopped &) {
            m_stopped = true;
            m_answer.reset();
            return false;
        }
    }

    // What f gives; a helper that gives no whole answer is the workbook's
    // error.
    template <typename F>
    auto guarded(F &&f) -> decltype(f())
    {
        try {
            return f();
        } catch (const childreader::ChildFailure &e) {
            throw WorkbookError(language::tr2(QStringLiteral("Le classeur \"%1\" ne peut pas être lu : %2."),
                                           QStringLiteral("The workbook \"%1\" cannot be read: %2."))
                                    .arg(native(m_path), exchange::readerFailureText(e)));
        }
    }

    [[noreturn]] static void throwError(childreader::Answer &answer)
    {
        QString message;
        answer.read(childreader::ErrorFrame, message);
        throw WorkbookError(message);
    }

    QString m_path;
    std::unique_ptr<childreader::Answer> m_answer;
    QString m_name;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_opened = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<SheetReader> openXlsInHelper(const QString &path, int columns)
{
    return std::make_unique<ChildXlsReader>(path, columns);
}

} // namespace workbook
