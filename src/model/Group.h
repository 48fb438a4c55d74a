#pragma once
#include "model/Allocator.h"
#include "model/Message.h"

#include <initializer_list>
#include <utility>
#include <vector>

// The growable array behind every list. Callers see exactly Count elements;
// appends are amortised (capacity is not part of the contract). A group of
// pointers does not own what they point to.
template <class T>
class TGroup {
public:
    TGroup() = default;
    explicit TGroup(int n) : m_Items(static_cast<size_t>(n)) {}
    TGroup(int n, const T& item) : m_Items(static_cast<size_t>(n), item) {}
    TGroup(std::initializer_list<T> input) : m_Items(input) {}
    explicit TGroup(std::vector<T> input) : m_Items(std::move(input)) {}

    const T& GetItem(int index) const { return m_Items[static_cast<size_t>(index)]; }
    void SetItem(int index, const T& member) { m_Items[static_cast<size_t>(index)] = member; }
    const T& operator[](int index) const { return GetItem(index); }
    T& operator[](int index) { return m_Items[static_cast<size_t>(index)]; }

    int GetCount() const { return static_cast<int>(m_Items.size()); }
    void SetCount(int n) { m_Items.resize(static_cast<size_t>(n)); }
    void Reserve(int n)
    {
        m_Items.reserve(static_cast<size_t>(n));
        AdviseHugePages(m_Items.data(), m_Items.capacity() * sizeof(T));
    }

    void Add(const T& item) { m_Items.push_back(item); }
    void Add(T&& item) { m_Items.push_back(std::move(item)); }
    void Add(const TGroup& group) { m_Items.insert(m_Items.end(), group.m_Items.begin(), group.m_Items.end()); }
    void Assign(const TGroup& group) { m_Items = group.m_Items; }
    void Insert(int i, const T& item) { m_Items.insert(m_Items.begin() + i, item); }
    void Delete(int i) { m_Items.erase(m_Items.begin() + i); }
    void DeleteAll() { std::vector<T>().swap(m_Items); }

    std::vector<T> ToArray() const { return m_Items; }
    const std::vector<T>& Items() const { return m_Items; }
    std::vector<T>& Items() { return m_Items; }

    // A new group of nLength elements from iBegin; empty (after a message) on bad arguments.
    TGroup Extract(int iBegin, int nLength) const
    {
        if (nLength < 0) {
            ShowMessage("Invalid length for TGroup.Extract()", EMsgType::Error);
            return {};
        }
        if (iBegin < 0 || iBegin >= GetCount() || iBegin + nLength > GetCount()) {
            ShowMessage("Invalid index for TGroup.Extract()", EMsgType::Error);
            return {};
        }
        return TGroup(std::vector<T>(m_Items.begin() + iBegin, m_Items.begin() + iBegin + nLength));
    }

    const T& Back() const { return m_Items.back(); }
    T Pop()
    {
        T last = std::move(m_Items.back());
        m_Items.pop_back();
        return last;
    }
    bool Empty() const { return m_Items.empty(); }

    // Index of the first element equal to item, or -1.
    int IndexOf(const T& item) const
    {
        for (int i = 0; i < GetCount(); ++i)
            if (m_Items[static_cast<size_t>(i)] == item) return i;
        return -1;
    }

    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }
    auto begin() { return m_Items.begin(); }
    auto end() { return m_Items.end(); }

    bool operator==(const TGroup& g) const { return m_Items == g.m_Items; }

private:
    std::vector<T> m_Items;
};
