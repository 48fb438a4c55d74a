#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// A fixed set of buffers passed back and forth between a thread that fills
// them and one that drains them, so disk and network work overlap while the
// memory in flight stays bounded.
class TChunkRing {
public:
    struct RChunk {
        std::vector<char> m_data; // capacity; m_used bytes hold data
        size_t m_used = 0;
    };

    TChunkRing(size_t count, size_t size);

    // Filler side: an empty chunk, nullptr once stopped.
    RChunk* TakeEmpty();
    void PutFilled(RChunk* chunk);
    // No more chunks will be filled; the drainer still gets those queued.
    void Finish();

    // Drainer side: the next filled chunk, nullptr once finished and drained
    // or stopped.
    RChunk* TakeFilled();
    void PutEmpty(RChunk* chunk);

    // Either side gives up: both sides get nullptr from now on.
    void Stop();

private:
    RChunk* Take(std::deque<RChunk*>& from, bool orFinished);

    std::vector<RChunk> m_chunks;
    std::deque<RChunk*> m_empty, m_filled;
    bool m_finished = false, m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
