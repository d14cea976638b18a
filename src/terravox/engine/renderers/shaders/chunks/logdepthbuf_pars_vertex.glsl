// No logarithmic depth buffer is used: this chunk is deliberately empty.
