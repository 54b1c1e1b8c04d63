// The video export: decode → filter (upright, crop, scale, constant frame rate) → H.264, with the sound
// mixed by AudioMixer → AAC, muxed into an MP4 whose index sits at the start of the file.
//
// One thread takes each picture through all steps in turn; the parallel work is the codecs' own (the
// decoder's and x264's frame threads). A thread of our own for encoding and muxing only added a
// runnable thread and a hand-over per picture: on two cores the export took 3–7 % longer with it.
#include "MediaProcessor.h"

#include "AudioDecoder.h"
#include "AudioMixer.h"
#include "CropRule.h"
#include "FFmpegSupport.h"
#include "MediaError.h"
#include "MusicLoop.h"
#include "VideoExportPlan.h"
#include "model/PublishError.h"
#include "platform/PlatformWords.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen::MediaProcessor {

namespace {

// Just under the networks' ceiling of 25 Mbit/s, so the muxing overhead and the sound still fit.
constexpr int64_t maxVideoRate = 20'000'000;

struct GraphDeleter
{
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct OutputDeleter
{
    void operator()(AVFormatContext *c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct FifoDeleter
{
    void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); }
};

[[noreturn]] void encodingFailed(int code)
{
    throw PublishError(u"Video-Export fehlgeschlagen: "_s +
                       (code < 0 ? ff::errorText(code) : u"unbekannter Fehler"_s));
}

// Reading broke off long before the stated end: a cut or damaged file, not a clip to publish.
[[noreturn]] void sourceDamaged()
{
    throw PublishError(u"Video-Export fehlgeschlagen: Die Videodatei ist beschädigt oder unvollständig."_s);
}

[[noreturn]] void notPrepared()
{
    throw PublishError(u"Video konnte nicht vorbereitet werden."_s);
}

[[noreturn]] void encoderMissing()
{
    throw PublishError(u"Export ist auf diesem "_s + PlatformWords::thisComputer() + u" nicht möglich."_s);
}

// Removes the half-written file unless the export got through.
struct PartialFile
{
    QString path;
    bool keep = false;
    ~PartialFile()
    {
        if (!keep && !path.isEmpty())
            QFile::remove(path);
    }
};

class VideoExporter
{
public:
    struct Request
    {
        QString file;
        Ratio ratio;
        QPointF focus;
        MusicMode music;
        std::optional<QString> musicFile;
        double musicVolume;
        double originalVolume;
        std::function<void(double)> progress;
        QString folder;
        std::optional<TrimRange> trim;
        FocusPath path;
    };

    explicit VideoExporter(Request request)
        : m_request(std::move(request))
        , m_packet(av_packet_alloc())
        , m_frame(av_frame_alloc())
        , m_filtered(av_frame_alloc())
        , m_encoded(av_packet_alloc())
    {}

    QString run()
    {
        ff::routeLogs();
        openSource();
        planPicture();
        planSound();
        seekToStart();
        openVideoEncoder();
        if (m_mixer && m_mixer->hasSound())
            openAudioEncoder();
        openOutput();
        transcode();
        finishOutput();
        return m_finalPath;
    }

private:
    void openSource()
    {
        AVFormatContext *raw = nullptr;
        const int opened = avformat_open_input(&raw, m_request.file.toUtf8().constData(), nullptr, nullptr);
        if (opened < 0)
            throw MediaError(ff::errorText(opened));
        m_input.reset(raw);
        const int info = avformat_find_stream_info(raw, nullptr);
        if (info < 0)
            throw MediaError(ff::errorText(info));
        m_videoIndex = ff::firstVideoStream(raw);
        if (m_videoIndex < 0)
            throw PublishError(u"Im Video wurde keine Bildspur gefunden."_s);
        const AVStream *stream = raw->streams[m_videoIndex];
        m_timelineStart = raw->start_time != AV_NOPTS_VALUE ? double(raw->start_time) / AV_TIME_BASE : 0;
        if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0)
            m_duration = double(raw->duration) / AV_TIME_BASE;
        else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            m_duration = double(stream->duration) * av_q2d(stream->time_base);
        if (!(m_duration > 0))
            throw PublishError(u"Video-Export fehlgeschlagen: Das Video hat keine Länge."_s);
        // The posted part: from here on every time counts from the range's start, and the length is
        // the range's.
        m_zero = m_timelineStart;
        if (m_request.trim) {
            m_trimStart = std::clamp(m_request.trim->start, 0.0, m_duration);
            const double end = std::clamp(m_request.trim->end, m_trimStart, m_duration);
            if (!(end - m_trimStart > 0))
                throw PublishError(u"Video-Export fehlgeschlagen: Der gewählte Ausschnitt ist leer."_s);
            m_duration = end - m_trimStart;
            m_zero += m_trimStart;
        }

        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            throw MediaError(ff::errorText(AVERROR_DECODER_NOT_FOUND));
        m_decoder.reset(avcodec_alloc_context3(codec));
        int result = avcodec_parameters_to_context(m_decoder.get(), stream->codecpar);
        if (result >= 0) {
            m_decoder->pkt_timebase = stream->time_base;
            m_decoder->thread_count = 0;
            result = avcodec_open2(m_decoder.get(), codec, nullptr);
        }
        if (result < 0)
            throw MediaError(ff::errorText(result));
    }

    void planPicture()
    {
        const AVStream *stream = m_input->streams[m_videoIndex];
        const AVCodecParameters *par = stream->codecpar;
        VideoExportPlan::Picture &p = m_picture;
        const ff::Orientation o = ff::orientationOf(stream);
        p.turn = {int(o.a), int(o.b), int(o.c), int(o.d)};
        p.coded = QSize(par->width, par->height);
        double width = par->width;
        const AVRational sar =
            stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : par->sample_aspect_ratio;
        if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
            width = std::round(width * sar.num / sar.den);
        p.stored = QSizeF(width, par->height);
        p.crop = cropRect(uprightSize(), aspect(m_request.ratio),
                          m_request.path.isEmpty() ? m_request.focus : m_request.path.at(m_trimStart));
        p.output = outputSize(m_request.ratio);
        const AVRational nominal =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        p.rate = VideoExportPlan::frameRate(nominal.den > 0 ? av_q2d(nominal) : 0);
        p.duration = m_duration;
        p.hdr = par->color_trc == AVCOL_TRC_SMPTE2084 || par->color_trc == AVCOL_TRC_ARIB_STD_B67;
        // Untagged pictures follow the players' convention: BT.601 below 720 lines, BT.709 from there on.
        const bool sd =
            par->color_space == AVCOL_SPC_BT470BG || par->color_space == AVCOL_SPC_SMPTE170M ||
            (par->color_space == AVCOL_SPC_UNSPECIFIED && std::min(par->width, par->height) < 720);
        p.bt601 = !p.hdr && sd;
        if (const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(par->format)))
            p.chroma = QSize(1 << d->log2_chroma_w, 1 << d->log2_chroma_h);
    }

    void planSound()
    {
        if (m_request.music == MusicMode::none)
            return;
        for (unsigned i = 0; i < m_input->nb_streams; ++i) {
            if (m_input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                m_audioIndex = int(i);
                break;
            }
        }
        if (m_request.music == MusicMode::own && m_request.musicFile && !m_request.musicFile->isEmpty())
            m_music = MusicLoop::open(*m_request.musicFile); // nothing when it does not qualify
        std::optional<double> originalGain;
        if (m_audioIndex >= 0) {
            try {
                m_originalDecoder =
                    std::make_unique<AudioDecoder>(m_input->streams[m_audioIndex], m_zero,
                                                   [this](const float *l, const float *r, int n, double t) {
                                                       m_mixer->addOriginal(l, r, n, t);
                                                   });
                originalGain = m_request.music == MusicMode::own ? m_request.originalVolume : 1.0;
            } catch (const MediaError &) {
                // A sound track that cannot be decoded is left out; the picture still goes.
                m_audioIndex = -1;
            }
        }
        m_mixer =
            std::make_unique<AudioMixer>(m_duration, originalGain, m_music.get(), m_request.musicVolume);
    }

    // A trimmed export starts reading at the keyframe before the range's start; the pictures and the
    // sound before it are decoded and dropped (decodeVideo, AudioMixer), so the cut is frame-exact.
    void seekToStart()
    {
        if (!(m_trimStart > 0))
            return;
        const AVStream *stream = m_input->streams[m_videoIndex];
        const int64_t target = av_rescale_q(int64_t(std::llround(m_zero * AV_TIME_BASE)), AV_TIME_BASE_Q,
                                            stream->time_base);
        if (av_seek_frame(m_input.get(), m_videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0) {
            // Files without an index are read from the start; the frames before are dropped the same.
            av_seek_frame(m_input.get(), m_videoIndex, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                          AVSEEK_FLAG_BACKWARD);
        }
    }

    void openVideoEncoder()
    {
        const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            encoderMissing();
        m_videoEncoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext *c = m_videoEncoder.get();
        c->width = m_picture.output.width();
        c->height = m_picture.output.height();
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = AVRational{1, m_picture.rate};
        c->framerate = AVRational{m_picture.rate, 1};
        c->sample_aspect_ratio = AVRational{1, 1};
        c->gop_size = 2 * m_picture.rate; // a keyframe at least every two seconds
        c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        c->field_order = AV_FIELD_PROGRESSIVE;
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // At CRF 18 the slower presets spend their extra search on differences nobody sees: on phone
        // footage "faster" came out at the same or higher PSNR and SSIM against the scaled picture,
        // with a smaller file and in 60 % of the time (the deeper lookahead, sub-pixel refinement and
        // extra reference frames of "medium" are most of x264's work).
        av_opt_set(c->priv_data, "preset", "faster", 0);
        av_opt_set(c->priv_data, "profile", "high", 0);
        av_opt_set(c->priv_data, "crf", "18", 0);
        av_opt_set(c->priv_data, "x264-params", "open-gop=0", 0);
        // CRF sets the quality; the rate cap only bites on noisy or grainy footage, where the networks'
        // intake (at most 25 Mbit/s) would otherwise refuse the file. A buffer of two seconds at the
        // cap lets single hard scenes breathe without any second of the file going over the ceiling.
        c->rc_max_rate = maxVideoRate;
        c->rc_buffer_size = int(2 * maxVideoRate);
        // Start with the buffer nearly empty, so the opening second cannot spend a full buffer on top
        // of the rate.
        c->rc_initial_buffer_occupancy = int(maxVideoRate / 5);
        if (avcodec_open2(c, codec, nullptr) < 0)
            notPrepared();
    }

    void openAudioEncoder()
    {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            encoderMissing();
        m_audioEncoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext *c = m_audioEncoder.get();
        c->sample_rate = AudioMixer::rate;
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&c->ch_layout, &stereo);
        c->bit_rate = 128000; // what the networks' intake documents; ample for speech and music
        c->profile = FF_PROFILE_AAC_LOW;
        c->time_base = AVRational{1, AudioMixer::rate};
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(c, codec, nullptr) < 0)
            notPrepared();
        m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4 * c->frame_size));
        if (!m_fifo)
            notPrepared();
        // Without an edit list the decoder's warm-up samples play from time zero, so the sound is fed
        // that much early and every later sample lands at its own time.
        m_audioSkip = c->initial_padding;
    }

    void openOutput()
    {
        m_finalPath = outputURL(u"mp4"_s, m_request.folder);
        m_partial.path = m_finalPath + u".part"_s;
        AVFormatContext *raw = nullptr;
        // The muxer reads its own file back to move the index to the front, so it needs the name.
        const QByteArray partialName = m_partial.path.toUtf8();
        if (avformat_alloc_output_context2(&raw, nullptr, "mp4", partialName.constData()) < 0 || !raw)
            notPrepared();
        m_output.reset(raw);
        m_videoOut = avformat_new_stream(raw, nullptr);
        if (!m_videoOut || avcodec_parameters_from_context(m_videoOut->codecpar, m_videoEncoder.get()) < 0)
            notPrepared();
        m_videoOut->time_base = m_videoEncoder->time_base;
        m_videoOut->avg_frame_rate = m_videoEncoder->framerate;
        if (m_audioEncoder) {
            m_audioOut = avformat_new_stream(raw, nullptr);
            if (!m_audioOut ||
                avcodec_parameters_from_context(m_audioOut->codecpar, m_audioEncoder.get()) < 0)
                notPrepared();
            m_audioOut->time_base = m_audioEncoder->time_base;
        }
        const int opened = avio_open(&raw->pb, m_partial.path.toUtf8().constData(), AVIO_FLAG_WRITE);
        if (opened < 0)
            encodingFailed(opened);
        AVDictionary *options = nullptr;
        // No edit lists (some networks' intake refuses them): both tracks start at zero, the B-frame
        // delay goes into negative composition offsets and a late sound into leading silence.
        av_dict_set(&options, "movflags", "+faststart+negative_cts_offsets", 0);
        av_dict_set(&options, "use_editlist", "0", 0);
        const int header = avformat_write_header(raw, &options);
        av_dict_free(&options);
        if (header < 0)
            encodingFailed(header);
    }

    void openFilter(const AVFrame *frame)
    {
        m_graph.reset(avfilter_graph_alloc());
        if (!m_graph)
            notPrepared();
        m_graph->nb_threads = av_cpu_count(); // scaling and turning run in slices on every core
        const AVStream *stream = m_input->streams[m_videoIndex];
        const AVRational sar =
            frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
        const QByteArray source =
            QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                .arg(frame->width)
                .arg(frame->height)
                .arg(frame->format)
                .arg(stream->time_base.num)
                .arg(stream->time_base.den)
                .arg(sar.num)
                .arg(sar.den)
                .toLatin1();
        if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", source.constData(),
                                         nullptr, m_graph.get()) < 0 ||
            avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         m_graph.get()) < 0)
            notPrepared();
        const enum AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
        if (av_opt_set_int_list(m_sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
            notPrepared();

        AVFilterInOut *outputs = avfilter_inout_alloc();
        AVFilterInOut *inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        const QByteArray chain = VideoExportPlan::pictureFilter(m_picture).toLatin1();
        const int parsed =
            avfilter_graph_parse_ptr(m_graph.get(), chain.constData(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (parsed < 0 || avfilter_graph_config(m_graph.get(), nullptr) < 0)
            notPrepared();
        m_sinkTimeBase = av_buffersink_get_time_base(m_sink);
    }

    void transcode()
    {
        const AVStream *videoStream = m_input->streams[m_videoIndex];
        const int64_t startOffset =
            av_rescale_q(int64_t(std::llround(m_zero * AV_TIME_BASE)), AV_TIME_BASE_Q, videoStream->time_base);
        // Past the range's end by this much, every picture and sound of the range has been read.
        const double readPast = m_duration + 1.0;
        bool stoppedAtRangeEnd = false;
        // Reading broke off before the end of the file: an error, a packet cut short, or fewer pictures
        // than the file's index lists. What was read so far may still do.
        bool readFailed = false;
        int64_t videoPackets = 0;
        while (true) {
            const int read = av_read_frame(m_input.get(), m_packet.get());
            if (read == AVERROR_EOF)
                break;
            if (read < 0) {
                readFailed = true;
                break;
            }
            if (m_packet->flags & AV_PKT_FLAG_CORRUPT)
                readFailed = true;
            if (m_packet->stream_index == m_videoIndex) {
                ++videoPackets;
                decodeVideo(m_packet.get(), startOffset);
                const int64_t stamp = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
                if (m_request.trim && stamp != AV_NOPTS_VALUE &&
                    double(stamp - startOffset) * av_q2d(videoStream->time_base) > readPast) {
                    av_packet_unref(m_packet.get());
                    stoppedAtRangeEnd = true;
                    break;
                }
            } else if (m_packet->stream_index == m_audioIndex && m_originalDecoder)
                m_originalDecoder->decode(m_packet.get());
            av_packet_unref(m_packet.get());
            drainAudio(false);
        }
        decodeVideo(nullptr, startOffset);
        sendHeldFrame();
        const int64_t listed = m_input->streams[m_videoIndex]->nb_frames;
        if (!stoppedAtRangeEnd && !m_request.trim && listed > 0 && videoPackets < listed)
            readFailed = true;
        if (readFailed && VideoExportPlan::pictureCutShort(m_pictureEnd, statedPictureLength()))
            sourceDamaged();
        if (m_framesDecoded == 0)
            encodingFailed(m_lastDecodeError);
        if (av_buffersrc_add_frame_flags(m_source, nullptr, 0) < 0)
            encodingFailed(AVERROR_UNKNOWN);
        pullFiltered();
        encodeVideo(nullptr);
        if (m_originalDecoder)
            m_originalDecoder->decode(nullptr);
        if (m_mixer)
            m_mixer->endOriginal();
        drainAudio(true);
    }

    // The picture's stated length: its stream's own duration where the file gives one; a range's own.
    [[nodiscard]] double statedPictureLength() const
    {
        if (m_request.trim)
            return m_duration;
        const AVStream *stream = m_input->streams[m_videoIndex];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            return double(stream->duration) * av_q2d(stream->time_base);
        return m_duration;
    }

    void decodeVideo(const AVPacket *packet, int64_t startOffset)
    {
        const int sent = avcodec_send_packet(m_decoder.get(), packet);
        if (sent < 0 && sent != AVERROR_EOF) {
            m_lastDecodeError = sent; // a damaged packet is skipped, as a player would
            if (packet)
                return;
        }
        while (true) {
            const int received = avcodec_receive_frame(m_decoder.get(), m_frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0) {
                m_lastDecodeError = received;
                return;
            }
            ++m_framesDecoded;
            const int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE
                                    ? m_frame->best_effort_timestamp
                                    : m_frame->pts;
            m_frame->pts = pts != AV_NOPTS_VALUE ? pts - startOffset : AV_NOPTS_VALUE;
            if (m_request.trim && m_frame->pts != AV_NOPTS_VALUE) {
                // Before the range: only the latest such picture matters, the one on screen at its
                // start. It opens the range unless a picture starts exactly there.
                if (m_frame->pts < 0) {
                    av_frame_unref(m_held.get());
                    av_frame_move_ref(m_held.get(), m_frame.get());
                    continue;
                }
                if (m_frame->pts > 0)
                    sendHeldFrame();
                av_frame_unref(m_held.get());
            }
            sendToFilter(m_frame.get());
            av_frame_unref(m_frame.get());
        }
    }

    void sendToFilter(AVFrame *frame)
    {
        if (!m_graph)
            openFilter(frame);
        notePictureEnd(*frame);
        int flags = AV_BUFFERSRC_FLAG_KEEP_REF;
        if (!m_request.path.isEmpty()) {
            moveWindow(*frame);
            // Through the crop before the next picture moves the window again.
            flags |= AV_BUFFERSRC_FLAG_PUSH;
        }
        if (av_buffersrc_add_frame_flags(m_source, frame, flags) < 0)
            encodingFailed(AVERROR_UNKNOWN);
        pullFiltered();
    }

    // Places the crop window where the path is at the picture's time, to the same whole chroma samples
    // as a fixed window; only a change is sent.
    void moveWindow(const AVFrame &frame)
    {
        const double t = frame.pts != AV_NOPTS_VALUE
                             ? double(frame.pts) * av_q2d(m_input->streams[m_videoIndex]->time_base)
                             : 0;
        VideoExportPlan::Picture moved = m_picture;
        moved.crop = cropRect(uprightSize(), aspect(m_request.ratio), m_request.path.at(m_trimStart + t));
        const QPoint place = VideoExportPlan::storedWindow(moved).topLeft();
        if (place == m_windowPlace)
            return;
        const QByteArray target = QByteArray("crop@") + VideoExportPlan::cropFilterName;
        const QByteArray x = QByteArray::number(place.x());
        const QByteArray y = QByteArray::number(place.y());
        if (avfilter_graph_send_command(m_graph.get(), target.constData(), "x", x.constData(), nullptr, 0, 0) < 0 ||
            avfilter_graph_send_command(m_graph.get(), target.constData(), "y", y.constData(), nullptr, 0, 0) < 0)
            encodingFailed(AVERROR_UNKNOWN);
        m_windowPlace = place;
    }

    [[nodiscard]] QSizeF uprightSize() const
    {
        return m_picture.turn.swapsSides() ? m_picture.stored.transposed() : m_picture.stored;
    }

    // The picture on screen at the range's start, shown from its first instant.
    void sendHeldFrame()
    {
        if (!m_held->buf[0])
            return;
        m_held->pts = 0;
        sendToFilter(m_held.get());
        av_frame_unref(m_held.get());
    }

    // How far the picture was decoded intact, in seconds of the output's timeline.
    void notePictureEnd(const AVFrame &frame)
    {
        if (frame.pts == AV_NOPTS_VALUE || frame.decode_error_flags != 0 ||
            (frame.flags & AV_FRAME_FLAG_CORRUPT))
            return;
        const AVRational base = m_input->streams[m_videoIndex]->time_base;
        const double length =
            frame.pkt_duration > 0 ? double(frame.pkt_duration) * av_q2d(base) : 1.0 / m_picture.rate;
        m_pictureEnd = std::max(m_pictureEnd, double(frame.pts) * av_q2d(base) + length);
    }

    void pullFiltered()
    {
        while (true) {
            const int got = av_buffersink_get_frame(m_sink, m_filtered.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got < 0)
                encodingFailed(got);
            m_filtered->pts = av_rescale_q(m_filtered->pts, m_sinkTimeBase, m_videoEncoder->time_base);
            m_filtered->pict_type = AV_PICTURE_TYPE_NONE;
            m_videoTime = double(m_filtered->pts) / m_picture.rate;
            encodeVideo(m_filtered.get());
            av_frame_unref(m_filtered.get());
            ++m_framesEncoded;
            if (m_request.progress)
                m_request.progress(std::clamp(m_videoTime / m_duration, 0.0, 1.0));
        }
    }

    void encodeVideo(const AVFrame *frame) { encode(m_videoEncoder.get(), m_videoOut, frame); }

    void encode(AVCodecContext *encoder, AVStream *stream, const AVFrame *frame)
    {
        const int sent = avcodec_send_frame(encoder, frame);
        if (sent < 0 && sent != AVERROR_EOF)
            encodingFailed(sent);
        while (true) {
            const int got = avcodec_receive_packet(encoder, m_encoded.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got < 0)
                encodingFailed(got);
            av_packet_rescale_ts(m_encoded.get(), encoder->time_base, stream->time_base);
            m_encoded->stream_index = stream->index;
            const int written = av_interleaved_write_frame(m_output.get(), m_encoded.get());
            if (written < 0)
                encodingFailed(written);
        }
    }

    // Mixed sound goes out in the encoder's frame size, kept about a second ahead of the picture at
    // most, so the muxer never has to hold much.
    void drainAudio(bool final)
    {
        if (!m_audioEncoder)
            return;
        const int frameSize = m_audioEncoder->frame_size;
        const int64_t limit = final ? INT64_MAX : int64_t((m_videoTime + 1.0) * AudioMixer::rate);
        m_left.resize(size_t(frameSize));
        m_right.resize(size_t(frameSize));
        while (true) {
            const int n = m_mixer->take(m_left.data(), m_right.data(), frameSize, limit);
            if (n <= 0)
                break;
            const int skipped = std::min(n, m_audioSkip);
            m_audioSkip -= skipped;
            void *planes[2] = {m_left.data() + skipped, m_right.data() + skipped};
            av_audio_fifo_write(m_fifo.get(), planes, n - skipped);
            while (av_audio_fifo_size(m_fifo.get()) >= frameSize)
                encodeAudioFrame(frameSize);
        }
        if (final) {
            if (const int rest = av_audio_fifo_size(m_fifo.get()); rest > 0)
                encodeAudioFrame(rest);
            encode(m_audioEncoder.get(), m_audioOut, nullptr);
        }
    }

    void encodeAudioFrame(int count)
    {
        AVFrame *frame = m_audioFrame.get();
        frame->nb_samples = count;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = AudioMixer::rate;
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&frame->ch_layout, &stereo);
        if (av_frame_get_buffer(frame, 0) < 0)
            encodingFailed(AVERROR(ENOMEM));
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->data), count);
        frame->pts = m_audioSamples;
        m_audioSamples += count;
        encode(m_audioEncoder.get(), m_audioOut, frame);
        av_frame_unref(frame);
    }

    void finishOutput()
    {
        const int trailer = av_write_trailer(m_output.get());
        if (trailer < 0)
            encodingFailed(trailer);
        avio_closep(&m_output->pb);
        if (!QFile::rename(m_partial.path, m_finalPath))
            encodingFailed(AVERROR(EIO));
        m_partial.keep = true;
    }

    Request m_request;
    ff::InputPtr m_input;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    double m_duration = 0; // of the export: the range's when trimmed
    double m_timelineStart = 0;
    double m_trimStart = 0; // seconds of the source where the export begins
    QPoint m_windowPlace{-1, -1}; // where the moving crop window was last sent
    double m_zero = 0;      // that moment in the file's timeline: time zero of the export
    ff::CodecPtr m_decoder;
    VideoExportPlan::Picture m_picture;

    std::unique_ptr<MusicLoop> m_music;
    std::unique_ptr<AudioMixer> m_mixer;
    std::unique_ptr<AudioDecoder> m_originalDecoder;

    ff::CodecPtr m_videoEncoder;
    ff::CodecPtr m_audioEncoder;
    std::unique_ptr<AVAudioFifo, FifoDeleter> m_fifo;
    std::unique_ptr<AVFormatContext, OutputDeleter> m_output;
    AVStream *m_videoOut = nullptr;
    AVStream *m_audioOut = nullptr;
    QString m_finalPath;
    PartialFile m_partial;

    std::unique_ptr<AVFilterGraph, GraphDeleter> m_graph;
    AVFilterContext *m_source = nullptr;
    AVFilterContext *m_sink = nullptr;
    AVRational m_sinkTimeBase{1, 1};

    ff::PacketPtr m_packet;
    ff::FramePtr m_frame;
    ff::FramePtr m_filtered;
    ff::FramePtr m_held{av_frame_alloc()}; // the latest picture before a range's start
    ff::PacketPtr m_encoded;
    ff::FramePtr m_audioFrame{av_frame_alloc()};
    std::vector<float> m_left, m_right;

    int64_t m_framesDecoded = 0;
    int64_t m_framesEncoded = 0;
    int m_lastDecodeError = 0;
    double m_videoTime = 0;
    int64_t m_audioSamples = 0;
    int m_audioSkip = 0;
    double m_pictureEnd = 0;
};

} // namespace

QString exportVideo(const QString &file, Ratio ratio, QPointF focus, MusicMode music,
                    const std::optional<QString> &musicFile, double musicVolume, double originalVolume,
                    const std::function<void(double)> &progress, const QString &folder,
                    const std::optional<TrimRange> &trim, const FocusPath &path)
{
    VideoExporter exporter(
        {file, ratio, focus, music, musicFile, musicVolume, originalVolume, progress, folder, trim, path});
    return exporter.run();
}

} // namespace lumen::MediaProcessor
