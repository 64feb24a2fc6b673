// Collects what is written to standard output or standard error while it lives.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class Capture {
  public:
    explicit Capture(FILE *stream) : stream_(stream), fd_(fileno(stream)) {
        fflush(stream_);
        saved_ = dup(fd_);
        file_ = tmpfile();
        dup2(fileno(file_), fd_);
    }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    ~Capture() { text(); }

    // Ends the capture (once) and returns everything written meanwhile.
    std::string text() {
        if (saved_ >= 0) {
            fflush(stream_);
            dup2(saved_, fd_);
            close(saved_);
            saved_ = -1;
            rewind(file_);
            int c;
            while ((c = fgetc(file_)) != EOF)
                text_ += static_cast<char>(c);
            fclose(file_);
        }
        return text_;
    }

  private:
    FILE *stream_;
    int fd_;
    int saved_ = -1;
    FILE *file_ = nullptr;
    std::string text_;
};

// What `write` puts on a memory stream.
template <class Write> std::string written(Write write) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    write(stream);
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}
