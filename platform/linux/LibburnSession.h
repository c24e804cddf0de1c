#pragma once

// Keeps libburn initialised while at least one session object lives; the library is shut down
// when the last one goes. libburn's start and shut-down are process-wide, so every user of the
// library in the program holds one of these instead of calling them itself. Thread-safe.
class LibburnSession
{
public:
    LibburnSession();
    ~LibburnSession();

    LibburnSession(const LibburnSession &) = delete;
    LibburnSession &operator=(const LibburnSession &) = delete;

    // False when libburn could not be initialised.
    [[nodiscard]] bool IsReady() const { return m_bReady; }

private:
    bool m_bReady = false;
};
