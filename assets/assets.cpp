// The resources live in this library; nothing else to define.
