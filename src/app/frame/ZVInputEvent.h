#pragma once
// The input events that end a prompt's wait: the code a view, the conversation bar or the frame
// posts to the main frame's queue (as message 0x8001 with the code as its whole word). Which codes
// end a wait is the loop's business (ZVMainFrameCore::MessageLoop).

// The message number that carries an input event.
inline constexpr unsigned kInputEventMessage = 0x8001;

enum Events : int {
    EvNone = 0,  // a return-when-idle loop found the queue empty
    EvMenu1 = 1,
    EvMenu2,
    EvMenu3,
    EvMenu4,
    EvMenu5,
    EvMenu6,
    EvMenu7,
    EvMenu8,
    EvMenu9,
    EvMenu10,
    EvMenu11,
    EvAccept = 12,
    EvBackup = 13,
    EvEscape = 14,
    EvCancel = 15,  // the command restart cancels the waiting command
    EvClose = 16,   // the main window was closed while a command waited
    EvDeactivate = 17,
    EvMouseMove = 20,
    EvMouseLeave = 21,
    EvButtonDown = 22,
    EvButtonUp = 23,
    EvClick = 24,
    EvToggle = 25,
    EvKeyDown = 26,
    EvKeyUp = 27,
    EvKeyPress = 28,
    EvNotActive = 29,  // never posted: returned by prompt functions
};
