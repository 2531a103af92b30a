#pragma once
// What the imports share about readers that run in the helper process
// (childreader.h): the words for a helper that gave no answer, and the stop
// test a reader asks while it waits.

#include <QString>
#include <functional>

namespace childreader {
class ChildFailure;
}

namespace exchange {

// Why the file could not be read, as a clause: "its reading made no
// progress for 30 seconds".
QString readerFailureText(const childreader::ChildFailure &failure);

// While it lives, the reader asks stop while it waits for the helper (when
// active; the window only repaints otherwise). The stop test usually holds
// references to the caller's frame, so it is taken back at the end.
template <typename Reader>
class WhileWaiting
{
public:
    WhileWaiting(Reader &reader, bool active, std::function<bool()> stop) : m_reader(reader)
    {
        if (active)
            reader.whileWaiting(std::move(stop));
    }
    ~WhileWaiting() { m_reader.whileWaiting({}); }
    WhileWaiting(const WhileWaiting &) = delete;
    WhileWaiting &operator=(const WhileWaiting &) = delete;

private:
    Reader &m_reader;
};

} // namespace exchange
