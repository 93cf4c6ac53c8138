#pragma once

#include <thread>

namespace comprt {

// A thread whose body is the virtual Run. A derived class joins it (Join)
// before it goes away, since Run belongs to it.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

protected:
    virtual void Run() = 0;
    // Raises os_error when the thread cannot be made.
    void Start();
    void Join();
    bool Started() const { return Handle.joinable(); }

private:
    std::thread Handle;
};

} // namespace comprt
