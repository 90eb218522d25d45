#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace PlotCore {

// A font's key with its hinting.
QString fontKey(const QFont &font);

namespace FrameKeyDetail {

// Stands for any member in a trial brace initialisation of a struct.
struct AnyMember
{
    template<class T> operator T() const;
};

// The number of members of an aggregate struct, found by the longest brace initialisation it
// accepts.
template<class T, class... Members> consteval std::size_t memberCount()
{
    if constexpr (requires { T {Members {}..., AnyMember {}}; })
        return memberCount<T, Members..., AnyMember>();
    else
        return sizeof...(Members);
}

// References to every member of the struct, in order.
template<class T> auto tieMembers(const T &s)
{
    constexpr std::size_t n = memberCount<T>();
    static_assert(n >= 1 && n <= 16, "a frame step of 1 to 16 values");
    if constexpr (n == 1) {
        const auto &[a] = s;
        return std::tie(a);
    } else if constexpr (n == 2) {
        const auto &[a, b] = s;
        return std::tie(a, b);
    } else if constexpr (n == 3) {
        const auto &[a, b, c] = s;
        return std::tie(a, b, c);
    } else if constexpr (n == 4) {
        const auto &[a, b, c, d] = s;
        return std::tie(a, b, c, d);
    } else if constexpr (n == 5) {
        const auto &[a, b, c, d, e] = s;
        return std::tie(a, b, c, d, e);
    } else if constexpr (n == 6) {
        const auto &[a, b, c, d, e, f] = s;
        return std::tie(a, b, c, d, e, f);
    } else if constexpr (n == 7) {
        const auto &[a, b, c, d, e, f, g] = s;
        return std::tie(a, b, c, d, e, f, g);
    } else if constexpr (n == 8) {
        const auto &[a, b, c, d, e, f, g, h] = s;
        return std::tie(a, b, c, d, e, f, g, h);
    } else if constexpr (n == 9) {
        const auto &[a, b, c, d, e, f, g, h, i] = s;
        return std::tie(a, b, c, d, e, f, g, h, i);
    } else if constexpr (n == 10) {
        const auto &[a, b, c, d, e, f, g, h, i, j] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j);
    } else if constexpr (n == 11) {
        const auto &[a, b, c, d, e, f, g, h, i, j, k] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k);
    } else if constexpr (n == 12) {
        const auto &[a, b, c, d, e, f, g, h, i, j, k, l] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l);
    } else if constexpr (n == 13) {
        const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m);
    } else if constexpr (n == 14) {
        const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, o);
    } else if constexpr (n == 15) {
        const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p);
    } else if constexpr (n == 16) {
        const auto &[a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q] = s;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q);
    }
}

} // namespace FrameKeyDetail

// The values a kept picture is drawn from, side by side as raw bytes: a key is only ever
// compared with another one of the same run. A struct goes in member by member, every member
// of it: the struct a drawing reads is its key.
class FrameKey
{
public:
    template<class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T> FrameKey &operator<<(T value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    FrameKey &operator<<(const QString &text)
    {
        *this << text.size();
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2);
        return *this;
    }
    FrameKey &operator<<(const QColor &colour) { return *this << quint64(colour.rgba64()); }
    FrameKey &operator<<(const QFont &font) { return *this << fontKey(font); }
    FrameKey &operator<<(QPoint p) { return *this << p.x() << p.y(); }
    FrameKey &operator<<(const QRect &r)
    {
        return *this << r.left() << r.top() << r.right() << r.bottom();
    }
    template<class T> FrameKey &operator<<(const QVector<T> &list)
    {
        *this << list.size();
        for (const T &value : list)
            *this << value;
        return *this;
    }
    template<class T>
    requires std::is_aggregate_v<T> && std::is_class_v<T> FrameKey &operator<<(const T &values)
    {
        std::apply([this](const auto &...members) { (*this << ... << members); },
                   FrameKeyDetail::tieMembers(values));
        return *this;
    }

    QByteArray bytes() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    std::string m_bytes;
};

} // namespace PlotCore
