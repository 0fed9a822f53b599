"""How both importers' operators report: a refusal or a failure as one
flycue import: line (the scene is as it was either way), then the import's
notes and its summary."""

from ..io.errors import FlycueError
from ..io.wording import shown_text


def run_import(operator, importing):
    """Runs importing() for operator, whose filepath it reads, and reports
    the outcome; the operator's return set."""
    try:
        result = importing()
    except FlycueError as error:
        operator.report({'ERROR'}, "flycue import: %s" % shown_text(str(error)))
        return {'CANCELLED'}
    except Exception as error:
        # Not the file's fault; the scene is as it was all the same.
        operator.report({'ERROR'}, "flycue import: '%s' was not imported: %s: %s"
                        % (shown_text(operator.filepath), type(error).__name__,
                           shown_text(str(error))))
        return {'CANCELLED'}
    for note in result.notes:
        operator.report({'WARNING'}, "flycue import: %s" % note)
    operator.report({'INFO'}, "flycue: " + result.summary(operator.filepath))
    return {'FINISHED'}
