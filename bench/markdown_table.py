"""The benchmarks' tables: a heading, then one row per figure, in Markdown."""


def print_table(heading: str, rows) -> None:
    """Prints (name, figure) rows under `heading` and "Figure", columns padded."""
    width = max(len(name) for name, _ in rows + [(heading, "")])
    figure_width = max(len(figure) for _, figure in rows + [("", "Figure")])
    print(f"| {heading.ljust(width)} | {'Figure'.ljust(figure_width)} |")
    print(f"|{'-' * (width + 2)}|{'-' * (figure_width + 2)}|")
    for name, figure in rows:
        print(f"| {name.ljust(width)} | {figure.ljust(figure_width)} |")
