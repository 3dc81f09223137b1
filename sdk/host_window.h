/* The host's window as a file-format plug-in sees it: a few functions the host fills in, so
 * that a plug-in can report progress, tell the user of an error and ask for its settings
 * without a GUI toolkit of its own. Usable from C and C++.
 *
 * A plug-in gets a pointer to one of these in KfmInit.window (null when the host has no
 * window); the pointer and the functions stay valid until Process has returned. The helpers
 * below accept a null window and do nothing then. */
#ifndef ORVANDO_SDK_HOST_WINDOW_H
#define ORVANDO_SDK_HOST_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The command id of a progress report; its parameter is the percentage done, 0 to 100. */
#define HOST_COMMAND_PROGRESS 158

/* Icons of a message box. */
enum { HOST_ICON_INFORMATION = 0, HOST_ICON_WARNING = 1, HOST_ICON_STOP = 2 };

/* Kinds of dialog fields. */
enum { HOST_FIELD_LIST = 0, HOST_FIELD_CHECK = 1 };

/* One control of a dialog: a labelled drop-down list or a check box. */
typedef struct HostDialogField {
    int32_t kind;             /* HOST_FIELD_LIST or HOST_FIELD_CHECK */
    const char* label;        /* the list's label, or the check box's own text */
    const char* const* items; /* a list's entries, itemCount of them */
    int32_t itemCount;
    int32_t selected; /* a list's entry: in, the one shown first; out, the one chosen */
    int32_t checked;  /* a check box: in, its first state; out, the chosen one (0 or 1) */
} HostDialogField;

/* A modal dialog with the fields in order, then OK and Cancel. */
typedef struct HostDialog {
    const char* title;
    HostDialogField* fields;
    int32_t fieldCount;
    const char* okText; /* the buttons' texts; null for the host's own */
    const char* cancelText;
} HostDialog;

typedef struct HostWindow {
    void* context; /* the host's, passed back to every function */
    /* Posts a command with a parameter to the window, from any thread, without waiting. */
    void (*post)(void* context, uint32_t command, int64_t parameter);
    /* Shows a message box with an OK button and returns when it is closed; from any thread. */
    void (*showMessage)(void* context, const char* text, int32_t icon);
    /* Runs the dialog modally on the calling thread, which must be the one Init runs on.
     * Nonzero when the user pressed OK: then every field's selected and checked hold the
     * user's choice. On Cancel the fields are left as they were. */
    int32_t (*runDialog)(void* context, HostDialog* dialog);
} HostWindow;

static inline void HostPost(const HostWindow* window, uint32_t command, int64_t parameter) {
    if (window && window->post) window->post(window->context, command, parameter);
}

static inline void HostShowMessage(const HostWindow* window, const char* text, int32_t icon) {
    if (window && window->showMessage) window->showMessage(window->context, text, icon);
}

/* -1 when there is no window to ask with, else what runDialog returned (0 or 1). */
static inline int32_t HostRunDialog(const HostWindow* window, HostDialog* dialog) {
    if (!window || !window->runDialog) return -1;
    return window->runDialog(window->context, dialog) ? 1 : 0;
}

#ifdef __cplusplus
}
#endif

#endif /* ORVANDO_SDK_HOST_WINDOW_H */
