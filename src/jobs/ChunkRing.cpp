#include "jobs/ChunkRing.h"

TChunkRing::TChunkRing(size_t count, size_t size) : m_chunks(count)
{
    for (RChunk& chunk : m_chunks) {
        chunk.m_data.resize(size);
        m_empty.push_back(&chunk);
    }
}

TChunkRing::RChunk* TChunkRing::Take(std::deque<RChunk*>& from, bool orFinished)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopped || !from.empty() || (orFinished && m_finished); });
    if (m_stopped || from.empty()) return nullptr;
    RChunk* chunk = from.front();
    from.pop_front();
    return chunk;
}

TChunkRing::RChunk* TChunkRing::TakeEmpty() { return Take(m_empty, false); }

TChunkRing::RChunk* TChunkRing::TakeFilled() { return Take(m_filled, true); }

void TChunkRing::PutFilled(RChunk* chunk)
{
    {
        std::lock_guard lock(m_mutex);
        m_filled.push_back(chunk);
    }
    m_changed.notify_all();
}

void TChunkRing::PutEmpty(RChunk* chunk)
{
    {
        std::lock_guard lock(m_mutex);
        m_empty.push_back(chunk);
    }
    m_changed.notify_all();
}

void TChunkRing::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

void TChunkRing::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}
