#!/usr/bin/env bash
# Starts the client program named by VEXTO_CLIENT through its own entry point, as a player
# starts it, for run-on-accessibility-bus.sh: ready at once, since the walker waits for it.
echo ready
exec "$VEXTO_CLIENT"
