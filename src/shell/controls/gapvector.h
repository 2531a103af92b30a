#pragma once
// A sequence that keeps a gap of free entries where it was last changed:
// entries inserted or removed near the last change cost as many as they
// are, the entries after them do not move. The note's lines are wrapped
// in order, paragraph after paragraph, each adding its lines after the
// ones before: in a plain vector every paragraph of a note of 400,000 lines
// moved all the lines after it.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ui {

template <typename T>
class GapVector
{
public:
    size_t size() const { return m_items.size() - m_gap; }
    T &operator[](size_t i) { return m_items[i < m_at ? i : i + m_gap]; }
    const T &operator[](size_t i) const { return m_items[i < m_at ? i : i + m_gap]; }

    void assign(size_t count, const T &value)
    {
        m_items.assign(count, value);
        m_at = count;
        m_gap = 0;
    }
    void clear() { assign(0, T()); }
    void reserve(size_t count)
    {
        moveGap(size());
        m_items.reserve(count + m_gap);
    }
    void push_back(const T &value) { insert(size(), 1, value); }

    void insert(size_t at, size_t count, const T &value)
    {
        if (count > m_gap) {
            // Grown by half again, so that a run of insertions copies each
            // entry a bounded number of times.
            moveGap(size());
            const size_t more = std::max(count - m_gap, size() / 2 + 16);
            m_items.resize(m_items.size() + more);
            m_gap += more;
        }
        moveGap(at);
        std::fill(m_items.begin() + ptrdiff_t(m_at), m_items.begin() + ptrdiff_t(m_at + count), value);
        m_at += count;
        m_gap -= count;
    }

    void erase(size_t from, size_t to)
    {
        moveGap(to);
        m_gap += to - from;
        m_at = from;
    }

    // The first index whose entry is greater than value, the entries being
    // in rising order.
    size_t upperBound(const T &value) const
    {
        size_t low = 0, high = size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (value < (*this)[middle])
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

private:
    void moveGap(size_t at)
    {
        const auto items = m_items.begin();
        if (at < m_at)
            std::move_backward(items + ptrdiff_t(at), items + ptrdiff_t(m_at), items + ptrdiff_t(m_at + m_gap));
        else if (at > m_at)
            std::move(items + ptrdiff_t(m_at + m_gap), items + ptrdiff_t(at + m_gap), items + ptrdiff_t(m_at));
        m_at = at;
    }

    std::vector<T> m_items;
    size_t m_at = 0;  // where the gap starts
    size_t m_gap = 0; // its length
};

} // namespace ui
