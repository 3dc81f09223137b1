/* libgogo.so: an MP3 encoder driven frame by frame, over libmp3lame. It reads a 16-bit PCM
 * wave (mono or stereo, any rate LAME takes) and writes a constant-bitrate MP3 whose first
 * frame carries the LAME info tag, so that a gapless decoder gives back exactly the frames
 * of the wave.
 *
 * Calling order: MPGE_initializeWork; MPGE_setConfigure for the items; MPGE_detectConfigure;
 * MPGE_getConfigure(MPGE_FRAMES) for the number of MPGE_processFrame calls; MPGE_processFrame
 * until it returns MPGE_END; MPGE_closeCoder; MPGE_endCoder. One encoding per process at a
 * time, from one thread. */
#ifndef ORVANDO_SHIMS_GOGO_H
#define ORVANDO_SHIMS_GOGO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MPGE_EXPORT __attribute__((visibility("default")))

/* Items of MPGE_setConfigure and MPGE_getConfigure. */
enum {
    MPGE_INPUTFILE = 1,  /* pointer: path of the wave to read */
    MPGE_OUTPUTFILE = 2, /* pointer: path of the MP3 to write */
    MPGE_ENCODEMODE = 3, /* value: 0 mono, 1 stereo, 2 joint stereo, 3 mid/side, 4 dual channel */
    MPGE_BITRATE = 4,    /* value: kbit/s */
    MPGE_USEPSY = 8,     /* value: 1 for the thorough psycho-acoustic search, 0 for the fast one */
    MPGE_FRAMES = 15     /* get only: the MPGE_processFrame calls the encoding takes */
};

/* Results. */
enum {
    MPGE_OK = 0,
    MPGE_END = 1,          /* MPGE_processFrame: the last frame is written */
    MPGE_ERR_STATE = 2,    /* called out of order */
    MPGE_ERR_ITEM = 3,     /* unknown item, or a value out of range */
    MPGE_ERR_FORMAT = 4,   /* the input is not a 16-bit PCM wave of 1 or 2 channels */
    MPGE_ERR_SETTINGS = 5, /* the encoder refused the rate, bitrate and mode */
    MPGE_ERR_INPUT = 13,   /* the input file cannot be opened */
    MPGE_ERR_OUTPUT = 14,  /* the output file cannot be created */
    MPGE_ERR_READ = 15,    /* reading the input failed */
    MPGE_ERR_WRITE = 16,   /* writing the output failed */
    MPGE_ERR_ENCODE = 17   /* the encoder failed */
};

/* Resets the encoder to its defaults (joint stereo, 128 kbit/s, fast psycho-acoustics). */
MPGE_EXPORT uint32_t MPGE_initializeWork(void);
/* Sets one item from the value or the pointer, as the item wants. */
MPGE_EXPORT uint32_t MPGE_setConfigure(uint32_t item, uint32_t value, const void* pointer);
/* Stores an item's value (a uint32_t) at `out`. */
MPGE_EXPORT uint32_t MPGE_getConfigure(uint32_t item, void* out);
/* Opens and checks the input, sets up the encoder and creates the output. */
MPGE_EXPORT uint32_t MPGE_detectConfigure(void);
/* Encodes one frame of input: MPGE_OK while more follow, MPGE_END after the last, which also
 * writes the encoder's remaining frames and the info tag. */
MPGE_EXPORT uint32_t MPGE_processFrame(void);
/* Closes the files and the encoder; the MP3 stays as far as it was written. */
MPGE_EXPORT uint32_t MPGE_closeCoder(void);
/* Releases everything; MPGE_initializeWork is needed again. */
MPGE_EXPORT uint32_t MPGE_endCoder(void);
/* A version number and text; `text` holds at least 260 bytes. */
MPGE_EXPORT uint32_t MPGE_getVersion(uint32_t* code, char* text);
/* The processor units in use: always 0 here. */
MPGE_EXPORT uint32_t MPGE_getUnitStates(uint32_t* units);

#ifdef __cplusplus
}
#endif

#endif /* ORVANDO_SHIMS_GOGO_H */
