/* libvbmp3.so: an MP3 decoder that writes a 16-bit PCM wave file (44-byte header, the MP3's
 * own rate and channels) on a thread of its own, over libmpg123 in gapless mode, so that the
 * wave has exactly the frames that were encoded.
 *
 * One decoding run at a time per process: open, register a callback, decodeWave, poll
 * getState, close. init once after loading the library, free once before unloading it.
 * Lengths and positions are counted in MP3 frames (1,152 samples at 32 to 48 kHz), small
 * enough that position x 100 stays within 32 bits for any file of less than 150 hours. */
#ifndef ORVANDO_SHIMS_VBMP3_H
#define ORVANDO_SHIMS_VBMP3_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VBMP3_EXPORT __attribute__((visibility("default")))

/* Filled by vbmp3_open; 272 bytes. */
typedef struct Vbmp3Info {
    int32_t sampleRate; /* of the MP3 and of the wave written */
    int32_t channels;   /* 1 or 2 */
    int32_t bitrate;    /* kbit/s of the first frame */
    int32_t layer;      /* 1, 2 or 3 */
    int32_t pcmFrames;  /* decoded length in sample frames; 0 when unknown */
    char reserved[248];
    int32_t length; /* the MP3 frames of the file: the unit of Vbmp3State.position */
} Vbmp3Info;

/* Filled by vbmp3_getState; 32 bytes. */
typedef struct Vbmp3State {
    int32_t position; /* MP3 frames decoded so far */
    int32_t running;  /* 1 while the decoding thread runs */
    int32_t written;  /* sample frames written to the wave so far */
    int32_t status;   /* the last notification code */
    int32_t reserved[4];
} Vbmp3State;

/* Notification codes passed to the callback, from the decoding thread. */
enum {
    VBMP3_DONE = 0,    /* the whole file is in the wave */
    VBMP3_STARTED = 1, /* the decoding thread runs */
    VBMP3_FAILED = 4   /* decoding or writing failed, or close stopped it; the wave is partial */
};

/* Called from the decoding thread with a code and the sample frames written; returns the code. */
typedef int32_t (*Vbmp3Callback)(int32_t code, int32_t value);

/* 1; call once after loading. */
VBMP3_EXPORT int32_t vbmp3_init(void);
/* Ends any run; call once before unloading. 1. */
VBMP3_EXPORT int32_t vbmp3_free(void);
/* Opens an MP3 file and fills the record: nonzero on success; 0 for a missing file or one
 * that is not MPEG audio. A run still open is closed first. */
VBMP3_EXPORT int32_t vbmp3_open(const char* path, Vbmp3Info* info);
/* Registers the callback of the next run (null for none). 1. */
VBMP3_EXPORT int32_t vbmp3_callback(Vbmp3Callback callback);
/* Creates the wave file and starts decoding into it: nonzero when the thread has started;
 * 0 when nothing is open, a run already started, or the file cannot be created. */
VBMP3_EXPORT int32_t vbmp3_decodeWave(const char* outputPath);
/* Fills the state of the current run. 1 while a file is open, else 0 (the state zeroed). */
VBMP3_EXPORT int32_t vbmp3_getState(Vbmp3State* state);
/* Stops the decoding thread if it still runs, waits for it and closes the file: 1 when a run
 * decoded the whole file into its wave, else 0. */
VBMP3_EXPORT int32_t vbmp3_close(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVANDO_SHIMS_VBMP3_H */
