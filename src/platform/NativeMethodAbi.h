#pragma once

// The C calling convention between a MethodChannel and a handler exported by a native plug-in library.
// The arguments and the reply travel as JSON text. The reply is an envelope: {"result": <value>} on success or
// {"error": "<message>"} on failure. The handler calls `reply` exactly once before it returns; the text it
// passes need only live for that call.
extern "C" {
typedef void (*NativeMethodReply)(void* replyContext, const char* envelopeJson);
typedef void (*NativeMethodCallHandler)(const char* method, const char* argumentsJson, NativeMethodReply reply,
                                        void* replyContext);
}
