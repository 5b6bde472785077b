"""Helpers of the end-to-end tests: the screen as tmux shows it, and the sound as the server played it."""
