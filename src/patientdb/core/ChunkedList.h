#pragma once

#include <QtGlobal>
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

// A list of values kept in chunks that copies of the list share: a copy shares every chunk, and
// an insertion or removal copies (when shared) only the chunk it touches. So a list of hundreds
// of thousands that changes by a row costs a chunk, not the whole list, to the list and to each
// copy of it; and two lists that came from one tell the rows they share a chunk at a time
// (sharedPrefix, sharedSuffix). Not for use from several threads at once.
template<typename T> class ChunkedList
{
    struct Chunk
    {
        std::vector<T> items;
    };

public:
    // A chunk splits in two past twice this many values.
    static constexpr qsizetype kChunkSize = 512;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        reference operator*() const { return m_list->m_chunks[m_chunk]->items[m_offset]; }
        pointer operator->() const { return &**this; }
        const_iterator &operator++()
        {
            if (++m_offset == qsizetype(m_list->m_chunks[m_chunk]->items.size())) {
                ++m_chunk;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator &other) const
        {
            return m_chunk == other.m_chunk && m_offset == other.m_offset;
        }

    private:
        friend class ChunkedList;
        const_iterator(const ChunkedList *list, size_t chunk, qsizetype offset)
            : m_list(list), m_chunk(chunk), m_offset(offset)
        { }
        const ChunkedList *m_list = nullptr;
        size_t m_chunk = 0;
        qsizetype m_offset = 0;
    };
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    const T &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        const size_t c = chunkOf(i);
        return m_chunks[c]->items[size_t(i - m_starts[c])];
    }

    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, m_chunks.size(), 0); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    // Reads values mostly at rising indexes, each found from the chunk of the one before.
    class Reader
    {
    public:
        explicit Reader(const ChunkedList &list) : m_list(list) { }
        const T &at(qsizetype i)
        {
            const std::vector<qsizetype> &starts = m_list.m_starts;
            if (i < starts[m_chunk])
                m_chunk = m_list.chunkOf(i);
            while (m_chunk + 1 < starts.size() && starts[m_chunk + 1] <= i)
                ++m_chunk;
            return m_list.m_chunks[m_chunk]->items[size_t(i - starts[m_chunk])];
        }

    private:
        const ChunkedList &m_list;
        size_t m_chunk = 0;
    };

    // Calls span(values, count, index of the first) for each chunk in order: a loop over every
    // value that reads them as plain arrays.
    template<typename Span> void forEachSpan(const Span &span) const
    {
        for (size_t c = 0; c < m_chunks.size(); ++c)
            span(m_chunks[c]->items.data(), qsizetype(m_chunks[c]->items.size()), m_starts[c]);
    }

    void clear()
    {
        m_chunks.clear();
        m_starts.clear();
        m_size = 0;
    }

    void append(T value)
    {
        if (m_chunks.empty() || qsizetype(m_chunks.back()->items.size()) >= kChunkSize) {
            m_chunks.push_back(std::make_shared<Chunk>());
            m_chunks.back()->items.reserve(size_t(kChunkSize));
            m_starts.push_back(m_size);
        }
        writable(m_chunks.size() - 1).items.push_back(std::move(value));
        ++m_size;
    }

    void insert(qsizetype i, T value)
    {
        Q_ASSERT(i >= 0 && i <= m_size);
        if (i == m_size) {
            append(std::move(value));
            return;
        }
        const size_t c = chunkOf(i);
        std::vector<T> &items = writable(c).items;
        items.insert(items.begin() + (i - m_starts[c]), std::move(value));
        ++m_size;
        for (size_t k = c + 1; k < m_starts.size(); ++k)
            ++m_starts[k];
        if (qsizetype(items.size()) > 2 * kChunkSize)
            split(c);
    }

    void replace(qsizetype i, T value)
    {
        Q_ASSERT(i >= 0 && i < m_size);
        const size_t c = chunkOf(i);
        writable(c).items[size_t(i - m_starts[c])] = std::move(value);
    }

    void remove(qsizetype i, qsizetype n = 1)
    {
        Q_ASSERT(i >= 0 && n >= 0 && i + n <= m_size);
        while (n > 0) {
            const size_t c = chunkOf(i);
            const qsizetype offset = i - m_starts[c];
            const qsizetype taken
                = std::min<qsizetype>(n, qsizetype(m_chunks[c]->items.size()) - offset);
            if (taken == qsizetype(m_chunks[c]->items.size())) {
                m_chunks.erase(m_chunks.begin() + qsizetype(c));
                m_starts.erase(m_starts.begin() + qsizetype(c));
            } else {
                std::vector<T> &items = writable(c).items;
                items.erase(items.begin() + offset, items.begin() + offset + taken);
            }
            m_size -= taken;
            n -= taken;
            restart(c);
        }
    }

    // Equal values in the same order; lists that share their chunks compare a chunk at a time.
    bool operator==(const ChunkedList &other) const
    {
        return m_size == other.m_size && sharedPrefix(other) == m_size;
    }

    // How many values both lists begin with alike: chunks both hold are passed whole.
    qsizetype sharedPrefix(const ChunkedList &other) const
    {
        const qsizetype most = std::min(m_size, other.m_size);
        qsizetype done = 0;
        size_t a = 0, b = 0; // chunks at done's position, or its chunk when within one
        while (done < most) {
            if (m_starts[a] == done && other.m_starts[b] == done
                && m_chunks[a] == other.m_chunks[b]) {
                done += qsizetype(m_chunks[a]->items.size());
                ++a;
                ++b;
                continue;
            }
            if (!(at(done) == other.at(done)))
                break;
            ++done;
            if (a + 1 < m_starts.size() && m_starts[a + 1] <= done)
                ++a;
            if (b + 1 < other.m_starts.size() && other.m_starts[b + 1] <= done)
                ++b;
        }
        return std::min(done, most);
    }

    // How many values both lists end with alike, at most limit: chunks both hold are passed whole.
    qsizetype sharedSuffix(const ChunkedList &other, qsizetype limit) const
    {
        limit = std::min({limit, m_size, other.m_size});
        qsizetype done = 0;
        while (done < limit) {
            const qsizetype i = m_size - 1 - done, j = other.m_size - 1 - done;
            const size_t a = chunkOf(i), b = other.chunkOf(j);
            const qsizetype lastA = m_starts[a] + qsizetype(m_chunks[a]->items.size()) - 1;
            const qsizetype lastB
                = other.m_starts[b] + qsizetype(other.m_chunks[b]->items.size()) - 1;
            if (i == lastA && j == lastB && m_chunks[a] == other.m_chunks[b]) {
                done += qsizetype(m_chunks[a]->items.size());
                continue;
            }
            if (!(at(i) == other.at(j)))
                break;
            ++done;
        }
        return std::min(done, limit);
    }

private:
    size_t chunkOf(qsizetype i) const
    {
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), i);
        return size_t(after - m_starts.begin()) - 1;
    }

    Chunk &writable(size_t c)
    {
        std::shared_ptr<Chunk> &chunk = m_chunks[c];
        if (chunk.use_count() != 1)
            chunk = std::make_shared<Chunk>(*chunk);
        return *chunk;
    }

    void split(size_t c)
    {
        std::vector<T> &items = m_chunks[c]->items;
        auto second = std::make_shared<Chunk>();
        const qsizetype half = qsizetype(items.size()) / 2;
        second->items.assign(std::make_move_iterator(items.begin() + half),
                             std::make_move_iterator(items.end()));
        items.erase(items.begin() + half, items.end());
        m_chunks.insert(m_chunks.begin() + qsizetype(c) + 1, std::move(second));
        m_starts.insert(m_starts.begin() + qsizetype(c) + 1, m_starts[c] + half);
    }

    // The starts from chunk c on, told again.
    void restart(size_t c)
    {
        qsizetype start = c == 0 ? 0 : m_starts[c - 1] + qsizetype(m_chunks[c - 1]->items.size());
        for (size_t k = c; k < m_chunks.size(); ++k) {
            m_starts[k] = start;
            start += qsizetype(m_chunks[k]->items.size());
        }
    }

    std::vector<std::shared_ptr<Chunk>> m_chunks;
    std::vector<qsizetype> m_starts; // the index of each chunk's first value
    qsizetype m_size = 0;
};
