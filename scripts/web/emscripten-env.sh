# Sourced by the web build's scripts: what Debian's emscripten needs to run.
# Its JavaScript tools load acorn from Debian's node-acorn, which is not on node's default path.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# Debian ships emscripten's system libraries prebuilt in a frozen cache; nothing is built there.
unset EM_CACHE
